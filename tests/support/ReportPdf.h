#pragma once
// A PDF of several pages read back by poppler's tools, as a user would see
// it: the page count and size (pdfinfo), each page's text as laid out
// (pdftotext -layout), the words with their boxes in points (pdftotext
// -bbox), the fonts (pdffonts) and a page as pixels (pdftoppm). Nothing
// here uses the program's own drawing.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "support/HostTools.h"

namespace qx770::desktop {

inline QString ToolOutput(const QString& tool, const QStringList& args) {
  return QString::fromUtf8(test::RunHostTool(tool, args).out);
}

struct PdfWord {
  int page;  // from 1
  QString text;
  double xMin, yMin, xMax, yMax;  // points, from the page's top left
  double Height() const { return yMax - yMin; }
};

struct ReportPdf {
  int pages = 0;
  QSizeF size;                 // of page 1, points
  QStringList text;            // per page, pdftotext -layout
  std::vector<PdfWord> words;  // every page
  QStringList fonts;           // font names as pdffonts lists them

  // The lines of every page that match pattern.
  QStringList Lines(const QString& pattern) const {
    const QRegularExpression re(pattern);
    QStringList found;
    for (const QString& page : text)
      for (const QString& line : page.split(QLatin1Char('\n')))
        if (re.match(line).hasMatch()) found << line;
    return found;
  }
};

inline ReportPdf ReadReportPdf(const QString& written) {
  const QString pdf = test::HostPath(written);
  ReportPdf r;
  const QString info = ToolOutput(QStringLiteral("pdfinfo"), {pdf});
  r.pages = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(info).captured(1).toInt();
  const auto size = QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")).match(info);
  r.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
  for (int p = 1; p <= r.pages; ++p)
    r.text << ToolOutput(QStringLiteral("pdftotext"),
                         {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                          QString::number(p), pdf, QStringLiteral("-")});
  const QString html = ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  const QRegularExpression token(QStringLiteral(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  int page = 0;
  for (auto it = token.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QLatin1String("<page"))) {
      ++page;
      continue;
    }
    r.words.push_back({page, m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble()});
  }
  const QStringList fontLines = ToolOutput(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
  for (int i = 2; i < fontLines.size(); ++i)
    if (!fontLines[i].trimmed().isEmpty()) r.fonts << fontLines[i].section(QLatin1Char(' '), 0, 0);
  return r;
}

// Page n (from 1) at dpi, as pixels.
inline QImage PdfPagePixels(const QString& pdf, int n, int dpi) {
  QTemporaryDir dir;
  ToolOutput(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(n),
              QStringLiteral("-l"), QString::number(n), QStringLiteral("-singlefile"), QStringLiteral("-png"),
              test::HostPath(pdf), test::HostPath(dir.filePath(QStringLiteral("page")))});
  return QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
}

}  // namespace qx770::desktop
