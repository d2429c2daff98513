#include "host/qt/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace tivaloren::qt {
namespace {

const char* const SettingsKey = "recentFiles";

}  // namespace

RecentFiles::RecentFiles() : files_(QSettings().value(QString::fromLatin1(SettingsKey)).toStringList()) {
  files_ = files_.mid(0, MaxFiles);
}

// Paths are kept absolute, so the same file opened from two folders is one entry.
void RecentFiles::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  files_.removeAll(absolute);
  files_.prepend(absolute);
  files_ = files_.mid(0, MaxFiles);
  Save();
}

void RecentFiles::Remove(const QString& path) {
  files_.removeAll(path);
  Save();
}

void RecentFiles::Save() const { QSettings().setValue(QString::fromLatin1(SettingsKey), files_); }

}  // namespace tivaloren::qt
