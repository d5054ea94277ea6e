#include "app/LogLoading.h"

#include <QFileInfo>

#include "graph/ChartSetup.h"
#include "components/chart/ChartComponent.h"
#include "data/mdlQX770_Common.h"

namespace qx770 {

LogLoad ReadLog(const QString& path, const ReadProgress& progress) {
  LogLoad load;
  load.data = std::make_shared<TrendDataSet>();
  load.result = ReadLogFile(QFileInfo(path).filesystemFilePath(), *load.data, progress);
  return load;
}

void ShowLoadedLog(const LogLoad& load, ChartComponent& chart) {
  if (!load.result.ok) return;
  mdlQX770_Common::ReplaceTrendData(load.data);
  ChartDataArray array;
  array.AddDataSet(mdlQX770_Common::TrendDataShared());
  chart.LoadChartData(array);
  SetupSeries(chart);
}

}  // namespace qx770
