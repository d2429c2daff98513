// The VDP: its registers and status, the table bases they give, and viewers of the pattern, name,
// colour and sprite attribute tables (the sprites listed and drawn), each saved as PNG on request.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>

#include "vdp/vdp.h"

class QLabel;
class QTabWidget;
class QTableWidget;

namespace tivaloren::qt {

class VdpView : public QWidget {
  Q_OBJECT

 public:
  enum Viewer { Patterns, Names, Colours, Sprites, ViewerCount };
  explicit VdpView(QWidget* parent = nullptr);

  void Show(const VdpChip& vdp);
  const QImage& Picture(Viewer viewer) const { return pictures_[viewer]; }
  // Writes the viewer's picture at its own size; false when the file cannot be written.
  bool ExportPng(Viewer viewer, const QString& path) const;
  QTabWidget* Tabs() const { return tabs_; }
  QTableWidget* SpriteTable() const { return sprite_table_; }

 private:
  QWidget* MakeViewer(Viewer viewer, QWidget* below);
  void AskAndExport(Viewer viewer);

  QLabel* registers_;
  QTabWidget* tabs_;
  QTableWidget* sprite_table_;
  std::array<QLabel*, ViewerCount> labels_{};
  std::array<QImage, ViewerCount> pictures_;
};

}  // namespace tivaloren::qt
