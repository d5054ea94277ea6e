/*
 * Wraps a table view, its model, header and delegate in one widget and translates between the
 * view's indexes, which count from 0, and the grid's rows and columns, which count from 1. Cell
 * calls go to the model at the row and column held in Impl, while clicks and key presses come back
 * out as signals with the column first. When fitting is on, changes of shape, headings, font or
 * size run FitToSize, which picks the header's font and height before it shares the rest among the
 * rows. Saving turns the model into a GridFileContent; loading checks such a content against the
 * current shape before it replaces the cells.
 */
#include "components/grid/GridComponent.h"

#include <QApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <map>

#include "components/AtomicFile.h"
#include "components/Colour.h"
#include "components/grid/GridDelegate.h"
#include "components/grid/GridFile.h"
#include "components/grid/GridHeader.h"
#include "components/grid/GridModel.h"
#include "components/grid/GridView.h"
#include "data/Rounding.h"

namespace qx770 {

struct GridComponent::Impl {
  GridModel* model = nullptr;
  GridView* view = nullptr;
  // Kept apart from the view's own current index, and stored without a check against the grid's
  // shape.
  int row = 1;
  int col = 1;
  // Holds widths for columns that need not exist yet; they are applied once the column count
  // reaches them.
  std::map<int, int> columnWidths;  // 1-based column -> pixels
  bool fit = false;
  // Kept so that the destructor can cut the connection itself.
  QMetaObject::Connection focusWatch;

  // Applies every stored width again, so a column dragged by hand goes back to its stored width.
  // Columns past the current count are passed over but keep their entry.
  void ApplyColumnWidths() {
    for (const auto& [c, px] : columnWidths) {
      if (c <= model->columnCount()) view->horizontalHeader()->resizeSection(c - 1, px);
    }
  }
  GridFileContent Content(bool dataOnly) const;
  bool Fits(const GridFileContent& content) const;
  void FitToSize(const QSize& size, const QFont& font);
  int FitHeaderFont(const QFont& font, int sectionWidth, int heightRoom);
};

// The model and the view are children of this widget, which deletes them. The custom header has to
// be installed before the header settings below, or they would go to the header it replaces.
GridComponent::GridComponent(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
  d->model = new GridModel(this);
  d->view = new GridView(this);
  d->view->setHorizontalHeader(new GridHeader(d->model, d->view));
  d->view->setModel(d->model);
  d->view->setItemDelegate(new GridDelegate(d->view));
  d->view->setSelectionMode(QAbstractItemView::NoSelection);  // cell colours stay visible
  d->view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  d->view->setWordWrap(false);
  d->view->verticalHeader()->hide();
  d->view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  d->view->horizontalHeader()->setHighlightSections(false);
  // A header view created by hand is not clickable by default, and sectionClicked depends on this.
  d->view->horizontalHeader()->setSectionsClickable(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(d->view);
  setFocusProxy(d->view);

  // Model index row 0, column 2 is reported as CellClick(3, 1).
  connect(d->view, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& i) { emit CellClick(i.column() + 1, i.row() + 1); });
  connect(d->view, &GridView::KeyClicked, this,
          [this](const QModelIndex& i) { emit CellClick(i.column() + 1, i.row() + 1); });
  // Row 0 stands for the header, since data rows begin at 1.
  connect(d->view->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int section) { emit CellClick(section + 1, 0); });
  // The model reports row then column; the signal carries column then row.
  connect(d->model, &GridModel::CheckToggled, this,
          [this](int row, int col, bool ticked) { emit CheckCellClick(col, row, ticked ? 1 : 0); });
  // The editor's own focus-out commits a typed value before this runs.
  d->focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // A cell editor lives inside the view, so moving between the view and its editor does not
    // count as leaving.
    const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    // When focus goes to no widget at all, as when another application becomes active, now is null
    // and nothing is emitted.
    if (now && !inside(now) && inside(old)) emit LostFocus();
  });
}

// Qt would drop the connection only in the QObject destructor. Focus can still move while the
// child widgets are being destroyed, and the handler would then run on a half-destroyed component.
GridComponent::~GridComponent() { disconnect(d->focusWatch); }

void GridComponent::SetColCount(int cols) {
  d->model->SetCols(std::min(cols, kGridFileMaxCols));
  d->ApplyColumnWidths();
  if (d->fit) d->FitToSize(size(), font());
}
int GridComponent::ColCount() const { return d->model->columnCount(); }
void GridComponent::SetRowCount(int rows) {
  d->model->SetRows(rows);
  if (d->fit) d->FitToSize(size(), font());
}
int GridComponent::RowCount() const { return d->model->rowCount(); }
void GridComponent::SetColumnKind(int col, CellKind kind) { d->model->SetKind(col, kind); }
void GridComponent::SetHeaderRows(const std::vector<std::vector<QString>>& rows) {
  d->model->SetHeaderRows(rows);
  if (d->fit) d->FitToSize(size(), font());
}
void GridComponent::SetHeaderVisible(bool shown) {
  d->view->horizontalHeader()->setVisible(shown);
  if (d->fit) d->FitToSize(size(), font());
}

// Stored first, so a width may be set before its column exists.
void GridComponent::SetColumnWidth(int col, int pixels) {
  d->columnWidths[col] = pixels;
  d->ApplyColumnWidths();
}

// The default size is bounded by the minimum, so the minimum has to come down first. It is never
// raised: with a minimum of 20, a height of 12 lowers it to 12, while 30 leaves it at 20.
void GridComponent::SetRowHeight(int pixels) {
  QHeaderView* rows = d->view->verticalHeader();
  rows->setMinimumSectionSize(std::min(pixels, rows->minimumSectionSize()));
  rows->setDefaultSectionSize(pixels);
}

void GridComponent::SetVirtualRows(int rows, VirtualRowSource source) {
  d->model->SetVirtualRows(rows, std::move(source));
}

void GridComponent::SetFitToSize(bool fit) {
  d->fit = fit;
  const Qt::ScrollBarPolicy bars = fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  d->view->setHorizontalScrollBarPolicy(bars);
  d->view->setVerticalScrollBarPolicy(bars);
  // Stretch gives the columns equal shares, which is what FitToSize assumes when it divides the
  // width by the column count.
  d->view->horizontalHeader()->setSectionResizeMode(fit ? QHeaderView::Stretch : QHeaderView::Interactive);
  // Matches the 8 pixel floor in FitToSize; a larger minimum would override the row heights
  // computed there.
  if (fit) d->view->verticalHeader()->setMinimumSectionSize(8);
  if (fit) d->FitToSize(size(), font());
}

void GridComponent::SetTabWalksCells(bool walk) {
  d->view->SetTabWalksCells(walk);
  d->view->setSelectionMode(walk ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
  d->view->setSelectionBehavior(walk ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

// Moves only the view's current index; the cell chosen with SetRow and SetCol stays as it was. A
// position without a valid index is ignored.
void GridComponent::ShowCell(int row, int col) {
  const QModelIndex cell = d->model->index(row - 1, col - 1);
  if (!cell.isValid()) return;
  d->view->setCurrentIndex(cell);
  d->view->scrollTo(cell, QAbstractItemView::PositionAtTop);
}

void GridComponent::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (d->fit) d->FitToSize(e->size(), font());
}

// FitToSize sets a font on the header only, so it does not bring a FontChange back here.
void GridComponent::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (d->fit && e->type() == QEvent::FontChange) d->FitToSize(size(), font());
}

// The header's font: the grid's own when every heading fits its column, on
// one line or (when the height leaves room) broken at its blanks; else the
// grid's font narrowed and then made smaller (not below 6 points) until every
// heading fits on one line. Returns the lines of a heading.
int GridComponent::Impl::FitHeaderFont(const QFont& font, int sectionWidth, int heightRoom) {
  // The cast relies on the constructor having installed a GridHeader.
  auto* header = static_cast<GridHeader*>(view->horizontalHeader());
  // Measures the text as the header would show it, so the break mode must be set before each call.
  const auto fits = [&](const QFont& f) {
    const QFontMetrics fm(f);
    for (const auto& band : model->HeaderRows()) {
      for (const QString& text : band) {
        for (const QString& line : header->ShownText(text).split(QLatin1Char('\n')))
          if (fm.horizontalAdvance(line) + 2 * GridHeader::kTextMargin > sectionWidth) return false;
      }
    }
    return true;
  };
  const int bands = std::max<int>(1, int(model->HeaderRows().size()));
  // The word count of the longest heading, taken as the lines it needs when broken at each blank:
  // "Upper limit mm" gives 3.
  int lines = 1;
  for (const auto& band : model->HeaderRows())
    for (const QString& text : band) lines = std::max<int>(lines, int(text.simplified().count(QLatin1Char(' '))) + 1);
  header->SetBreakAtBlanks(false);
  if (fits(font)) {
    header->setFont(font);
    return 1;
  }
  // Two lines of a 16 pixel font in one band need 32 pixels; with a room of 30 the headings stay
  // unbroken and go on to the shrinking below.
  header->SetBreakAtBlanks(lines > 1 && bands * lines * QFontMetrics(font).height() <= heightRoom);
  if (lines > 1 && bands * lines * QFontMetrics(font).height() <= heightRoom && fits(font)) {
    header->setFont(font);
    return lines;
  }
  header->SetBreakAtBlanks(false);
  QFont tried = font;
  // Each size is tried at three widths before the next smaller one, so narrowing is preferred to
  // shrinking. A font sized in pixels reports -1 points, which skips the loop and leaves the
  // grid's font.
  for (double points = font.pointSizeF(); points >= 6.0; points -= 0.5) {
    tried.setPointSizeF(points);
    for (const int stretch : {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed}) {
      tried.setStretch(stretch);
      if (fits(tried)) {
        view->horizontalHeader()->setFont(tried);
        return 1;
      }
    }
  }
  // Nothing fitted: the last font tried is used all the same.
  view->horizontalHeader()->setFont(tried);
  return 1;
}

// Small fixed grids: the header keeps the height its text needs, and the rows
// share what is left, so every cell lies wholly inside the grid. Works from
// whether the header is meant to be shown, not whether it is on screen yet.
void GridComponent::Impl::FitToSize(const QSize& size, const QFont& font) {
  const int rows = model->rowCount();
  // Both counts are divisors below.
  if (rows == 0 || model->columnCount() == 0) return;
  const int frame = 2 * view->frameWidth();
  QHeaderView* header = view->horizontalHeader();
  int headerHeight = 0;
  if (!header->isHidden()) {
    const int bands = std::max<int>(1, int(model->HeaderRows().size()));
    const QFontMetrics cell(font);
    // A row must hold a line of text or a check box, whichever is taller.
    const int rowMin = std::max(cell.height(), view->style()->pixelMetric(QStyle::PM_IndicatorHeight)) + 2;
    const int room = size.height() - frame - rows * rowMin;
    const int lines = FitHeaderFont(font, (size.width() - frame) / model->columnCount(), room);
    // Reads the header's font, so it must follow FitHeaderFont, which sets it.
    const int text = lines * QFontMetrics(header->font()).height();
    // With height 100, frame 2 and two rows of at least 18, room is 62; one band of 16 pixel text
    // is then held to 20, and each row gets (100 - 2 - 20) / 2 = 39. A room below 16, even a
    // negative one, still gives the header 16.
    headerHeight = std::clamp(room, bands * text, bands * (text + 4));
    header->setFixedHeight(headerHeight);
  }
  // The division rounds down, so up to rows - 1 pixels stay free at the bottom.
  view->verticalHeader()->setDefaultSectionSize(std::max(8, (size.height() - frame - headerHeight) / rows));
}

void GridComponent::SetRow(int row) { d->row = row; }
int GridComponent::Row() const { return d->row; }
void GridComponent::SetCol(double col) { d->col = RoundHalfEvenInt32(col); }
int GridComponent::Col() const { return d->col; }
QString GridComponent::Text() const { return d->model->CellText(d->row, d->col); }
void GridComponent::SetText(const QString& text) { d->model->SetCellText(d->row, d->col, text); }
void GridComponent::SetText(double value) { SetText(FormatGridNumber(value)); }

// The first colour found wins: the cell's own, then its row's, then the view's base colour.
std::int32_t GridComponent::BackColor() const {
  if (auto back = d->model->CellBack(d->row, d->col)) return *back;
  if (auto back = d->model->RowBack(d->row)) return *back;
  return FromQColor(d->view->palette().color(QPalette::Base));
}

void GridComponent::SetBackColor(double colour) {
  d->model->SetCellBack(d->row, d->col, RoundHalfEvenInt32(colour));
}

void GridComponent::SetAlternatingRowColors(std::int32_t oddBack, std::int32_t oddFore,
                                            std::int32_t evenBack, std::int32_t evenFore) {
  d->model->SetAlternating(oddBack, oddFore, evenBack, evenFore);
}

GridFileContent GridComponent::Impl::Content(bool dataOnly) const {
  GridFileContent content;
  content.rows = model->rowCount();
  content.cols = model->columnCount();
  content.hasLayout = !dataOnly;
  if (!dataOnly) {
    for (int c = 1; c <= content.cols; ++c) content.kinds.push_back(model->Kind(c));
    for (const auto& headerRow : model->HeaderRows()) {
      // Each header row is brought to exactly cols texts: missing ones stay null, extra ones are
      // dropped.
      std::vector<QString> texts(size_t(content.cols));
      for (int c = 0; c < content.cols && c < int(headerRow.size()); ++c) texts[size_t(c)] = headerRow[size_t(c)];
      content.headers.push_back(std::move(texts));
    }
  }
  for (auto it = model->Cells().cbegin(); it != model->Cells().cend(); ++it) {
    // Empty text becomes null, so one test finds cells without text. Those are skipped unless they
    // carry a colour.
    const QString text = it->text.isEmpty() ? QString() : it->text;
    if (text.isNull() && !it->back) continue;
    // The key holds the row in its upper 32 bits and the column in its lower ones: 0x200000003 is
    // row 2, column 3.
    content.cells.push_back({int(it.key() >> 32), int(it.key() & 0xFFFFFFFFu), text, it->back});
  }
  // Sorted by row, then column, so the same cells are written in the same order whatever order the
  // model yields them in.
  std::sort(content.cells.begin(), content.cells.end(), [](const auto& a, const auto& b) {
    return std::pair(a.row, a.col) < std::pair(b.row, b.col);
  });
  return content;
}

// A file fits when it was saved from a grid of this shape and these cell kinds.
bool GridComponent::Impl::Fits(const GridFileContent& content) const {
  if (content.rows != model->rowCount() || content.cols != model->columnCount()) return false;
  // Content() stores no kinds for a data-only file, so this return must come before kinds is
  // indexed.
  if (!content.hasLayout) return true;
  for (int c = 1; c <= content.cols; ++c) {
    if (content.kinds[size_t(c - 1)] != model->Kind(c)) return false;
  }
  return true;
}

bool GridComponent::SaveGridFile(const QString& path, bool dataOnly, QString* error) {
  // An empty path fails without touching error.
  if (path.isEmpty()) return false;
  const std::string text = FormatGridFile(d->Content(dataOnly));
  return ReplaceOwnFile(path, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), error);
}

// Applies the file only when all of it is valid and fits; the header texts
// stay as the window designed them.
bool GridComponent::LoadGridFile(const QString& path) {
  if (path.isEmpty()) return false;
  QByteArray bytes;
  if (!ReadWholeFile(path, bytes, kGridFileMaxBytes)) return false;
  const auto content = ParseGridFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!content || !d->Fits(*content)) return false;
  // Built aside and handed over in one go, so the failures above leave the grid as it was.
  QHash<quint64, GridCell> cells;
  for (const GridFileCell& cell : content->cells) {
    QString text = cell.text;
    // Null text marks a cell that has only a colour, and is kept null.
    if (!text.isNull()) text = NormalizeCellText(d->model->Kind(cell.col), text);
    cells.insert(GridModel::Key(cell.row, cell.col), GridCell{text, cell.back});
  }
  d->model->ReplaceCells(std::move(cells));
  return true;
}

// The view stays owned by this component.
QTableView* GridComponent::View() const { return d->view; }

}  // namespace qx770
