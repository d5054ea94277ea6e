#pragma once
// A printed PDF read back by poppler's tools, as a user would see it: the
// words with their boxes in points (pdftotext -bbox) and the page as pixels
// (pdftoppm). Nothing here uses the program's own drawing.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "support/HostTools.h"

namespace qx770::desktop {

struct PrintedWord {
  QString text;
  double xMin, yMin, xMax, yMax;  // points, from the page's top left
  double Height() const { return yMax - yMin; }
};

struct PrintedPage {
  double width = 0, height = 0;  // points
  std::vector<PrintedWord> words;
  QImage pixels;                 // at 72 dpi: one pixel per point

  const PrintedWord* Find(const QString& text) const {
    for (const PrintedWord& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
  bool HasColour(QRgb colour, const QRect& area) const {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (pixels.valid(x, y) && (pixels.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
  }
};

inline PrintedPage ReadPrintedPage(const QString& pdf) {
  PrintedPage page;
  const QString html =
      QString::fromUtf8(test::RunHostTool(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-bbox"), test::HostPath(pdf), QStringLiteral("-")})
                            .out);
  const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
  const auto p = pageRe.match(html);
  if (p.hasMatch()) {
    page.width = p.captured(1).toDouble();
    page.height = p.captured(2).toDouble();
  }
  const QRegularExpression wordRe(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  for (auto it = wordRe.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    page.words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble(), m.captured(4).toDouble()});
  }
  QTemporaryDir dir;
  test::RunHostTool(
      QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-aa"), QStringLiteral("no"),
       QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-singlefile"), QStringLiteral("-png"),
       test::HostPath(pdf), test::HostPath(dir.filePath(QStringLiteral("page")))});
  page.pixels = QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
  return page;
}

}  // namespace qx770::desktop
