#include "host/qt/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace tivaloren::qt {
namespace {

const char* const kSettingsKey = "recentFiles";

}  // namespace

RecentFiles::RecentFiles() : files_(QSettings().value(QString::fromLatin1(kSettingsKey)).toStringList()) {
  files_ = files_.mid(0, kMaxFiles);
}

// Paths are kept absolute, so the same file opened from two folders is one entry.
void RecentFiles::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  files_.removeAll(absolute);
  files_.prepend(absolute);
  files_ = files_.mid(0, kMaxFiles);
  Save();
}

void RecentFiles::Remove(const QString& path) {
  files_.removeAll(path);
  Save();
}

void RecentFiles::Save() const { QSettings().setValue(QString::fromLatin1(kSettingsKey), files_); }

}  // namespace tivaloren::qt
