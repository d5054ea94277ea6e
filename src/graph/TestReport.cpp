#include "graph/TestReport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "components/AtomicFile.h"
#include "components/TextDecoding.h"
#include "components/chart/ChartCodes.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/Dialogs.h"
#include "components/widgets/StatisticsDialog.h"
#include "components/widgets/StepsDialog.h"
#include "components/widgets/ToleranceDialog.h"
#include "data/NumberFormat.h"
#include "data/Statistics.h"
#include "data/StepVerdict.h"
#include "graph/ChartSetup.h"

namespace qx770 {

namespace {

// Sizes in points. Nothing is printed smaller than kSmallPt.
constexpr double kMarginMm = 12;
constexpr double kTitlePt = 16, kVerdictPt = 14, kHeadingPt = 11, kBodyPt = 10, kTablePt = 9, kSmallPt = 8;
constexpr double kMinChartMm = 90;  // the chart goes on a page of its own below this height
const QColor kPassColour(0x1B, 0x7A, 0x32), kFailColour(0xC6, 0x28, 0x28), kOpenColour(0x55, 0x55, 0x55);
const QColor kRule(0xA0, 0xA0, 0xA0), kHeaderFill(0xE4, 0xE4, 0xE4), kStripeFill(0xF4, 0xF4, 0xF4);

QString Text(const std::string& s) { return QString::fromStdString(s); }
QString Count(std::size_t n) { return Text(FormatCount(n)); }

// ---- What the report says -------------------------------------------------

// A table with its title; the result column's PASS and FAIL are coloured.
struct ReportTable {
  QString title;
  TextTable text;
  std::vector<Qt::Alignment> align;  // per column
  int resultColumn = -1;
  int wrapColumn = -1;  // takes what room is left, its text wrapped
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter, kRight = Qt::AlignRight | Qt::AlignVCenter;

// One loop's steps as the "Steps" dialog shows them, numbered (see
// StepNumbers) and without the end time stamp (the next step starts there).
ReportTable StepTable(const StepAnalysis& analysis, Loop loop, const TrendDataSet& data) {
  const TextTable shown = StepTableText(analysis, loop, data.Decimals[std::size_t(SvSeries(loop))],
                                        [&data](std::size_t i) { return DecodeText(data.Labels[i]); });
  const qsizetype end = shown.header.indexOf(QStringLiteral("End"));
  const auto withoutEnd = [end](QStringList cells) {
    if (end >= 0 && end < cells.size()) cells.removeAt(end);
    return cells;
  };
  ReportTable table;
  table.title = loop == Loop::Temperature ? QStringLiteral("Temperature steps") : QStringLiteral("Humidity steps");
  table.text.header = QStringList{QStringLiteral("No.")} + withoutEnd(shown.header);
  const std::vector<std::optional<int>> numbers = StepNumbers(analysis.loops[std::size_t(loop)]);
  for (std::size_t i = 0; i < shown.rows.size(); ++i)
    table.text.rows.push_back(QStringList{numbers[i] ? QString::number(*numbers[i]) : QString()} +
                              withoutEnd(shown.rows[i]));
  if (table.text.rows.empty()) table.text.rows.push_back({QString(), QStringLiteral("No steps")});
  table.align.assign(table.text.header.size(), kRight);
  table.align[1] = table.align[2] = kLeft;  // the kind and the start
  table.resultColumn = int(table.text.header.indexOf(QStringLiteral("Result")));
  table.wrapColumn = int(table.text.header.indexOf(QStringLiteral("Reason")));
  if (table.resultColumn >= 0) table.align[std::size_t(table.resultColumn)] = Qt::AlignHCenter | Qt::AlignVCenter;
  if (table.wrapColumn >= 0) table.align[std::size_t(table.wrapColumn)] = kLeft;
  return table;
}

std::array<ReportTable, 2> StatisticsSection(const TestReportRequest& r) {
  const TrendDataSet& data = *r.data;
  const ViewStats stats = ComputeViewStats(data, r.first, r.last, r.tolerances.band);
  const std::array<TextTable, 2> text =
      StatisticsTables(stats, r.tolerances.band, [&data](std::size_t i) { return DecodeText(data.Labels[i]); });
  std::array<ReportTable, 2> tables{ReportTable{QStringLiteral("Statistics of the series"), text[0], {}},
                                    ReportTable{QStringLiteral("How PV held SV"), text[1], {}}};
  for (ReportTable& t : tables) {
    t.align.assign(t.text.header.size(), kRight);
    t.align[0] = kLeft;  // the series, the loop
  }
  tables[1].align.back() = kLeft;  // the time stamp
  return tables;
}

// Everything the pages show, worked out before the first is drawn.
struct ReportContent {
  QString logName;
  QStringList summary;  // "Label:\tvalue" lines
  StepVerdict verdict;
  std::vector<ReportTable> tables;
};

ReportContent Content(const TestReportRequest& r) {
  const TrendDataSet& data = *r.data;
  const StepAnalysis analysis = AnalyseSteps(data, r.first, r.last, r.tolerances);
  ReportContent c;
  c.logName = r.logName;
  c.verdict = JudgeSteps(analysis);
  c.summary << QStringLiteral("Log:\t%1").arg(r.logName)
            << QStringLiteral("First record:\t%1 (record %2)").arg(DecodeText(data.Labels[r.first]), Count(r.first + 1))
            << QStringLiteral("Last record:\t%1 (record %2)").arg(DecodeText(data.Labels[r.last]), Count(r.last + 1))
            << QStringLiteral("Records:\t%1").arg(Count(r.last - r.first + 1))
            << ToleranceSummary(r.tolerances).replace(QStringLiteral(": "), QStringLiteral(":\t"));
  if (!analysis.timesUsable)
    c.summary << QStringLiteral(
        "Times:\tnot every record has a usable time stamp: durations count records, rates are per record");
  for (ReportTable& t : StatisticsSection(r)) c.tables.push_back(std::move(t));
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) c.tables.push_back(StepTable(analysis, loop, data));
  return c;
}

// ---- Pages ----------------------------------------------------------------

// text with its spaces turned into line breaks where a line would be wider
// than width (a word wider than width stands on a line of its own).
QString BreakAtSpaces(const QString& text, double width, const QFontMetricsF& metrics) {
  QStringList lines;
  for (const QString& word : text.split(QLatin1Char(' '))) {
    const QString longer = lines.isEmpty() ? word : lines.back() + QLatin1Char(' ') + word;
    if (!lines.isEmpty() && metrics.horizontalAdvance(longer) <= width)
      lines.back() = longer;
    else
      lines << word;
  }
  return lines.join(QLatin1Char('\n'));
}

// Lays the content out top to bottom, page after page. Without a painter it
// only counts the pages (the footers need the total); with one it draws.
class PageFlow {
 public:
  PageFlow(QPdfWriter& writer, QPainter* painter, QFont base, QString logName, int pages)
      : writer_(writer), painter_(painter), base_(std::move(base)), logName_(std::move(logName)), pages_(pages) {
    const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
    footer_ = LineHeight(Font(kSmallPt)) + Pt(6);
    area_ = QRectF(0, 0, paint.width(), paint.height() - footer_);
    y_ = area_.top();
    Footer();
  }

  double Pt(double points) const { return points * writer_.resolution() / 72.0; }
  // The font at points or a little more: fonts come in whole pixels, and
  // the pixel is rounded up so that no text falls under its size.
  QFont Font(double points, bool bold = false) const {
    QFont font = base_;
    font.setPixelSize(int(std::ceil(Pt(points) - 1e-6)));
    font.setBold(bold);
    return font;
  }
  double LineHeight(const QFont& font) const { return QFontMetricsF(font, &writer_).height(); }
  double Width() const { return area_.width(); }
  double Remaining() const { return area_.bottom() - y_; }
  int Page() const { return page_; }
  QPainter* Painter() const { return painter_; }

  void NewPage() {
    if (painter_) writer_.newPage();
    ++page_;
    y_ = area_.top();
    Footer();
  }
  // The next height of the page, on a new page when it does not fit here.
  QRectF Take(double height) {
    if (height > Remaining() && y_ > area_.top()) NewPage();
    const QRectF r(area_.left(), y_, area_.width(), height);
    y_ += height;
    return r;
  }
  void Gap(double points) { y_ = std::min(area_.bottom(), y_ + Pt(points)); }

  // One line of text (wrapped when longer than the page is wide).
  void Line(const QString& text, double points, bool bold = false, const QColor& colour = Qt::black) {
    const QFont font = Font(points, bold);
    const QRectF need = QFontMetricsF(font, &writer_).boundingRect(QRectF(0, 0, Width(), 1e6), Qt::TextWordWrap, text);
    const QRectF at = Take(need.height());
    if (!painter_) return;
    painter_->setFont(font);
    painter_->setPen(colour);
    painter_->drawText(at, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  }
  // "Label:\tvalue" lines with the values in one column.
  void Pairs(const QStringList& lines, double points) {
    const QFont font = Font(points), bold = Font(points, true);
    const QFontMetricsF fb(bold, &writer_);
    double tab = 0;
    for (const QString& l : lines) tab = std::max(tab, fb.horizontalAdvance(l.section(QLatin1Char('\t'), 0, 0)));
    tab += Pt(8);
    const double h = LineHeight(font);
    for (const QString& l : lines) {
      const QRectF at = Take(h);
      if (!painter_) continue;
      painter_->setPen(Qt::black);
      painter_->setFont(bold);
      painter_->drawText(at, Qt::AlignLeft | Qt::AlignVCenter, l.section(QLatin1Char('\t'), 0, 0));
      painter_->setFont(font);
      painter_->drawText(at.adjusted(tab, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, l.section(QLatin1Char('\t'), 1));
    }
  }
  void Table(const ReportTable& table);

 private:
  struct Layout {
    double points = kTablePt;  // the table's text size
    bool fits = true;          // every column as wide as its text
    std::vector<double> widths;
    std::vector<double> rowHeights;
    QStringList header;  // broken into lines at spaces to fit the widths
    double headerHeight = 0;
  };
  Layout Measure(const ReportTable& table) const;
  Layout MeasureAt(const ReportTable& table, double points) const;
  void DrawRow(const ReportTable& table, const Layout& layout, const QStringList& cells, const QRectF& at, bool header,
               bool stripe);
  void Footer() {
    if (!painter_) return;
    const QFont font = Font(kSmallPt);
    const QRectF band(area_.left(), area_.bottom() + Pt(6), area_.width(), footer_ - Pt(6));
    painter_->setPen(QPen(kRule, Pt(0.5)));
    painter_->drawLine(QPointF(band.left(), band.top() - Pt(3)), QPointF(band.right(), band.top() - Pt(3)));
    painter_->setFont(font);
    painter_->setPen(Qt::black);
    painter_->drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Test report: %1").arg(logName_));
    painter_->drawText(band, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1 of %2").arg(page_).arg(pages_));
  }

  QPdfWriter& writer_;
  QPainter* painter_;
  QFont base_;
  QString logName_;
  int pages_;
  int page_ = 1;
  QRectF area_;
  double footer_ = 0;
  double y_ = 0;
};

// At the table size, or at the smallest when that is too wide for the page.
PageFlow::Layout PageFlow::Measure(const ReportTable& table) const {
  const Layout layout = MeasureAt(table, kTablePt);
  return layout.fits ? layout : MeasureAt(table, kSmallPt);
}

PageFlow::Layout PageFlow::MeasureAt(const ReportTable& table, double points) const {
  const QFontMetricsF fm(Font(points), &writer_), fb(Font(points, true), &writer_);
  // Room around the text, and a little more so that the printed text never
  // wraps where the measured one just fitted.
  const double pad = Pt(3), slack = Pt(1);
  const int columns = int(table.text.header.size());
  std::vector<double> cells(columns, 0), words(columns, 0), headers(columns, 0);
  for (const QStringList& row : table.text.rows)
    for (int c = 0; c < std::min<int>(columns, int(row.size())); ++c)
      cells[c] = std::max(cells[c], (c == table.resultColumn ? fb : fm).horizontalAdvance(row[c]));
  for (int c = 0; c < columns; ++c) {
    headers[c] = fb.horizontalAdvance(table.text.header[c]);
    for (const QString& word : table.text.header[c].split(QLatin1Char(' ')))
      words[c] = std::max(words[c], fb.horizontalAdvance(word));
  }
  // Headers on one line when the table fits so, else wrapped at their words.
  const auto widths = [&](const std::vector<double>& header) {
    std::vector<double> w(columns);
    for (int c = 0; c < columns; ++c) w[c] = std::max(cells[c], header[c]) + 2 * pad + slack;
    return w;
  };
  const auto sum = [](const std::vector<double>& w) {
    double total = 0;
    for (double x : w) total += x;
    return total;
  };
  Layout layout;
  layout.points = points;
  layout.widths = widths(headers);
  if (sum(layout.widths) > Width()) layout.widths = widths(words);
  double total = sum(layout.widths);
  if (table.wrapColumn >= 0 && total > Width()) {
    const double rest = total - layout.widths[table.wrapColumn];
    layout.widths[table.wrapColumn] = std::max(Pt(60), Width() - rest);
    total = rest + layout.widths[table.wrapColumn];
  }
  layout.fits = total <= Width();
  if (!layout.fits)
    for (double& w : layout.widths) w *= Width() / total;
  else if (table.wrapColumn >= 0)
    layout.widths[table.wrapColumn] += Width() - total;  // the table spans the page
  const double vpad = Pt(1.5);
  int headerLines = 1;
  for (int c = 0; c < columns; ++c) {
    layout.header << BreakAtSpaces(table.text.header[c], layout.widths[c] - 2 * pad, fb);
    headerLines = std::max(headerLines, int(layout.header.back().count(QLatin1Char('\n'))) + 1);
  }
  layout.headerHeight = headerLines * fb.height() + 2 * vpad;
  // A cell wider than its column (the reason's) is wrapped at its words.
  for (const QStringList& row : table.text.rows) {
    double h = fm.height();
    for (int c = 0; c < std::min<int>(columns, int(row.size())); ++c)
      if (!row[c].isEmpty() && fm.horizontalAdvance(row[c]) > layout.widths[c] - 2 * pad - slack / 2)
        h = std::max(h,
                     fm.boundingRect(QRectF(0, 0, layout.widths[c] - 2 * pad, 1e6), Qt::TextWordWrap, row[c]).height());
    layout.rowHeights.push_back(h + 2 * vpad);
  }
  return layout;
}

void PageFlow::DrawRow(const ReportTable& table, const Layout& layout, const QStringList& cells, const QRectF& at,
                       bool header, bool stripe) {
  if (!painter_) return;
  const double pad = Pt(3), vpad = Pt(1.5);
  const QFont font = Font(layout.points), bold = Font(layout.points, true);
  double width = 0;
  for (double w : layout.widths) width += w;
  const QRectF row(at.left(), at.top(), width, at.height());
  if (header || stripe) painter_->fillRect(row, header ? kHeaderFill : kStripeFill);
  double x = row.left();
  for (int c = 0; c < int(layout.widths.size()); ++c) {
    const QRectF cell(x, row.top(), layout.widths[c], row.height());
    x += layout.widths[c];
    const QString text = c < cells.size() ? cells[c] : QString();
    if (text.isEmpty()) continue;
    const bool result = !header && c == table.resultColumn;
    painter_->setFont(header || result ? bold : font);
    painter_->setPen(result ? (text == QLatin1String("PASS") ? kPassColour : kFailColour) : QColor(Qt::black));
    // Headers come broken into lines already; only the wrapping column wraps.
    const int flags = header ? int(Qt::AlignHCenter | Qt::AlignVCenter)
                             : int(table.align[c]) | (c == table.wrapColumn ? int(Qt::TextWordWrap) : 0);
    painter_->drawText(cell.adjusted(pad, vpad, -pad, -vpad), flags, text);
  }
  painter_->setPen(QPen(kRule, Pt(0.5)));
  painter_->drawLine(row.bottomLeft(), row.bottomRight());
}

// The table's title, header and rows; a page break repeats the title
// ("(continued)") and the header. The title never stands alone at a page's end.
void PageFlow::Table(const ReportTable& table) {
  const Layout layout = Measure(table);
  const double title = LineHeight(Font(kHeadingPt, true)) + Pt(3);
  const double first = layout.rowHeights.empty() ? 0 : layout.rowHeights.front();
  const auto head = [&](bool continued) {
    const QRectF at = Take(title);
    if (painter_) {
      painter_->setFont(Font(kHeadingPt, true));
      painter_->setPen(Qt::black);
      painter_->drawText(at, Qt::AlignLeft | Qt::AlignTop,
                         continued ? table.title + QStringLiteral(" (continued)") : table.title);
    }
    DrawRow(table, layout, layout.header, Take(layout.headerHeight), true, false);
  };
  if (title + layout.headerHeight + first > Remaining()) NewPage();
  head(false);
  for (std::size_t r = 0; r < table.text.rows.size(); ++r) {
    if (layout.rowHeights[r] > Remaining()) {
      NewPage();
      head(true);
    }
    DrawRow(table, layout, table.text.rows[r], Take(layout.rowHeights[r]), false, r % 2 == 1);
  }
}

// The whole report on the flow's pages; the chart is drawn by drawChart.
void LayOut(PageFlow& flow, const ReportContent& content, const std::function<void(const QRect&)>& drawChart) {
  flow.Line(QStringLiteral("Test report: %1").arg(content.logName), kTitlePt, true);
  flow.Gap(4);
  const QColor colour = content.verdict.judged == 0 ? kOpenColour : content.verdict.pass ? kPassColour : kFailColour;
  flow.Line(Text(content.verdict.text), kVerdictPt, true, colour);
  flow.Gap(4);
  flow.Pairs(content.summary, kBodyPt);
  flow.Gap(6);
  const double chartMin = flow.Pt(kMinChartMm / 25.4 * 72);
  if (flow.Remaining() < chartMin) flow.NewPage();
  const QRectF chart = flow.Take(flow.Remaining());
  if (flow.Painter()) drawChart(chart.toAlignedRect());
  flow.NewPage();
  for (const ReportTable& table : content.tables) {
    flow.Table(table);
    flow.Gap(8);
  }
}

// The report's chart: the stretch reported, in the look of the chart given.
void SetUpChart(ChartComponent& chart, const TestReportRequest& r) {
  SetupSeries(chart);
  chart.SetChart3D(true);
  chart.SetPanelBackColor(0xFFFFFF);
  if (const ChartComponent* look = r.look) {
    chart.OpenData(kColourBlock, kSeriesCount, 1);
    for (int s = 0; s < kSeriesCount; ++s) chart.SetSeriesColor(s, look->GetSeriesColor(s));
    chart.CloseData(kColourBlock);
    for (int s = 0; s < kSeriesCount; ++s) chart.SetSeriesVisible(s, look->GetSeriesVisible(s));
    chart.SetLineWidth(std::int16_t(look->GetLineWidth()));
    chart.SetChart3D(look->GetChart3D());
    chart.SetBorderColor(look->GetBorderColor());
    chart.SetBorder(look->GetBorder());
    chart.SetBackColor(look->GetBackColor());
    chart.SetPanelBackColor(look->GetPanelBackColor());
    chart.SetTitle(TitlePos::Top, look->GetTitle(TitlePos::Top));
    chart.SetToleranceBand(look->GetToleranceBand());
  } else {
    chart.SetBackColor(ButtonFaceColor());
  }
  chart.SetBandTolerances(r.tolerances.band);
  ChartDataArray array;
  array.AddDataSet(r.data, r.first, r.last);
  chart.LoadChartData(array);
}

bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// font with a letter spacing of the least step Qt keeps (1/64 pixel, too
// small to see): Qt does not join letters into one glyph ("ff", "fi") in
// spaced text, so the PDF's text reads back as written ("rate off by",
// "office.DAT") for a lab's script that searches its reports. Scripts that
// need joining (Arabic, Indic) are still shaped; Hangul reads back whole.
QFont ReadBackFont(QFont font) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
  return font;
}

}  // namespace

QPageSize::PageSizeId ReportPaper(const QLocale& locale) {
  return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

bool WriteTestReport(const QString& path, const TestReportRequest& request, QString* error) {
  if (!request.data || request.first > request.last || request.last >= request.data->Count())
    return Fail(error, QStringLiteral("there are no records to report"));
  const ReportContent content = Content(request);
  // The chart takes its text font from the window it stands in, as the
  // look's chart did from its own.
  QWidget window;
  window.setFont(ReadBackFont(request.look ? request.look->font() : QApplication::font()));
  auto* chart = new ChartComponent(&window);
  SetUpChart(*chart, request);

  QSaveFile file(path);
  if (!OpenForReplacing(file, error)) return false;
  QPdfWriter writer(&file);
  writer.setTitle(QStringLiteral("Test report: %1").arg(request.logName));
  writer.setCreator(QStringLiteral("QX770_GView"));
  writer.setPageLayout(QPageLayout(QPageSize(ReportPaper(request.locale)), QPageLayout::Landscape,
                                   QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
  // The chart lays itself out at its print resolution; the page stands at
  // the same, so the chart's text keeps its point size as on a printed page.
  writer.setResolution(chart->PrintResolution());
  const QFont base = ReadBackFont(QApplication::font());

  PageFlow count(writer, nullptr, base, request.logName, 0);
  LayOut(count, content, {});
  PrintPainter painter(&writer);
  if (!painter.IsActive()) {
    file.cancelWriting();
    return Fail(error, QStringLiteral("the PDF could not be started"));
  }
  PageFlow flow(writer, &painter.Painter(), base, request.logName, count.Page());
  LayOut(flow, content, [&](const QRect& area) { chart->PrintInto(painter, area); });
  painter.Painter().end();
  if (!file.commit()) return Fail(error, file.errorString());
  return true;
}

QString ReportPdfPath(const QString& printPdfPath) {
  const QFileInfo pdf(printPdfPath);
  return QDir(pdf.path()).filePath(pdf.completeBaseName() + QStringLiteral("-report.pdf"));
}

void SaveTestReport(QWidget* parent, const TestReportRequest& request, const TestReportJob& job) {
  const std::optional<QString> pdf =
      AskNewFileName(parent, {QStringLiteral("Save the test report as a PDF file"), QStringLiteral("PDF files|*.pdf"),
                              job.proposedPdfPath, QStringLiteral("pdf"), job.shownLog});
  if (!pdf) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  const bool written = WriteTestReport(*pdf, request, &error);
  QApplication::restoreOverrideCursor();
  const QString shown = QDir::toNativeSeparators(*pdf);
  if (!written) {
    ShowMessage(parent, QStringLiteral("The test report could not be written to %1: %2.").arg(shown, error));
    return;
  }
  if (job.report) job.report(QStringLiteral("Test report saved as %1").arg(shown));
}

}  // namespace qx770
