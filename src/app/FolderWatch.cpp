#include "app/FolderWatch.h"

#include <QFileSystemWatcher>

#include "components/BackgroundWork.h"
#include "components/DesktopPlatform.h"
#include "components/widgets/FileListComponent.h"

namespace qx770 {

namespace {
constexpr int kPollMs = 1000;
}  // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::Look);
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &FolderWatch::Look);
}

void FolderWatch::Start(const QString& folder, const QString& pattern) {
  Stop();
  folder_ = folder;
  pattern_ = pattern;
  Watch();
  poll_.start();
}

void FolderWatch::Stop() {
  ++generation_;
  busy_ = again_ = false;
  folder_.clear();
  poll_.stop();
  Unwatch();
}

void FolderWatch::Watch() {
  if (ChangeWatchesLetFoldersGo() && watcher_->directories().isEmpty() && !folder_.isEmpty())
    watcher_->addPath(folder_);
}

void FolderWatch::Unwatch() {
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
}

void FolderWatch::Look() {
  if (folder_.isEmpty()) return;
  if (busy_) {
    again_ = true;
    return;
  }
  busy_ = true;
  StartBesideEventLoop(
      this,
      [folder = folder_, pattern = pattern_] {
        Listing listing;
        listing.ok = FileListComponent::ListFolder(folder, pattern, listing.names, &listing.reason);
        return listing;
      },
      [this, generation = generation_](const Listing& listing) { Took(generation, listing); },
      [](const QString& reason) { return Listing{false, {}, reason}; });
}

void FolderWatch::Took(std::uint64_t generation, const Listing& listing) {
  if (generation != generation_) return;
  busy_ = false;
  if (listing.ok) {
    // A folder that was away and is back is watched again.
    Watch();
    emit Listed(listing.names);
  } else {
    // Let go of a folder that is gone: on Windows a deleted folder still held
    // keeps its name taken, and a new one of that name cannot be made.
    Unwatch();
    emit Unreadable(listing.reason);
  }
  if (std::exchange(again_, false)) Look();
}

}  // namespace qx770
