// The ROM files opened last, newest first, kept in the user's settings between runs.
#pragma once

#include <QString>
#include <QStringList>

namespace tivaloren::qt {

class RecentFiles {
 public:
  static constexpr int MaxFiles = 8;

  RecentFiles();  // reads the list the last run left

  const QStringList& Files() const { return files_; }
  // Puts `path` first (once), drops the oldest past MaxFiles, and saves.
  void Add(const QString& path);
  void Remove(const QString& path);

 private:
  void Save() const;

  QStringList files_;
};

}  // namespace tivaloren::qt
