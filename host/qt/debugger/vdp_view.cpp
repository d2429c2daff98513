#include "host/qt/debugger/vdp_view.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "host/qt/debugger/vdp_table_images.h"

namespace tivaloren::qt {
namespace {

constexpr const char* ViewerNames[] = {"パターン", "ネーム", "カラー", "スプライト"};
constexpr int Zoom = 2;

QString Hex(unsigned value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString RegisterText(const VdpChip& vdp) {
  QStringList registers;
  for (int n = 0; n < 8; ++n) registers << QStringLiteral("VR%1=%2").arg(n).arg(Hex(vdp.VR[n], 2));
  const VdpTableBases bases = VdpTableBasesOf(vdp);
  return registers.join(QLatin1Char(' ')) +
         QStringLiteral(
             "\nステータス=%1%2  アドレス=%3\nネーム>%4 パターン>%5 カラー>%6 スプライト属性>%7 "
             "スプライトパターン>%8")
             .arg(Hex(vdp.VdpStatus, 2),
                  vdp.VdpStatus & VdpVerticalBlank ? QStringLiteral(" (垂直帰線)") : QString(),
                  Hex(vdp.VDPADD & 0x3FFF, 4), Hex(bases.names, 4), Hex(bases.patterns, 4),
                  Hex(bases.colours, 4), Hex(bases.sprites, 4), Hex(bases.sprite_patterns, 4));
}

}  // namespace

VdpView::VdpView(QWidget* parent)
    : QWidget(parent),
      registers_(new QLabel(this)),
      tabs_(new QTabWidget(this)),
      sprite_table_(new QTableWidget(0, 5, this)) {
  registers_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  registers_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  sprite_table_->setHorizontalHeaderLabels({QStringLiteral("Y"), QStringLiteral("X"), QStringLiteral("名前"),
                                            QStringLiteral("色"), QStringLiteral("早期")});
  sprite_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sprite_table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  for (int viewer = 0; viewer < ViewerCount; ++viewer)
    tabs_->addTab(MakeViewer(Viewer(viewer), viewer == Sprites ? sprite_table_ : nullptr),
                  QString::fromUtf8(ViewerNames[viewer]));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(registers_);
  layout->addWidget(tabs_, 1);
}

QWidget* VdpView::MakeViewer(Viewer viewer, QWidget* below) {
  auto* page = new QWidget(tabs_);
  auto* layout = new QVBoxLayout(page);
  labels_[viewer] = new QLabel(page);
  labels_[viewer]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The pictures scroll: the window never grows past a small screen to show them whole.
  auto* scroll = new QScrollArea(page);
  scroll->setWidget(labels_[viewer]);
  scroll->setWidgetResizable(true);
  layout->addWidget(scroll, below == nullptr ? 1 : 2);
  if (below != nullptr) layout->addWidget(below, 1);
  auto* save = new QPushButton(QStringLiteral("PNGで保存..."), page);
  connect(save, &QPushButton::clicked, this, [this, viewer] { AskAndExport(viewer); });
  layout->addWidget(save, 0, Qt::AlignLeft);
  return page;
}

void VdpView::Show(const VdpChip& vdp) {
  registers_->setText(RegisterText(vdp));
  pictures_ = {PatternTableImage(vdp), NameTableImage(vdp), ColourTableImage(vdp), SpriteTableImage(vdp)};
  for (int viewer = 0; viewer < ViewerCount; ++viewer) {
    const QImage& picture = pictures_[viewer];
    labels_[viewer]->setPixmap(QPixmap::fromImage(picture.scaled(picture.size() * Zoom)));
  }
  const std::vector<SpriteAttributes> sprites = SpriteList(vdp);
  sprite_table_->setRowCount(static_cast<int>(sprites.size()));
  for (int row = 0; row < static_cast<int>(sprites.size()); ++row) {
    const SpriteAttributes& sprite = sprites[row];
    const QStringList cells = {QString::number(sprite.y), QString::number(sprite.left), Hex(sprite.name, 2),
                               QString::number(sprite.colour),
                               sprite.early_clock ? QStringLiteral("○") : QString()};
    for (int column = 0; column < cells.size(); ++column)
      sprite_table_->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
}

bool VdpView::ExportPng(Viewer viewer, const QString& path) const {
  return pictures_[viewer].save(path, "PNG");
}

void VdpView::AskAndExport(Viewer viewer) {
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("PNGで保存"), QString::fromUtf8(ViewerNames[viewer]) + QStringLiteral(".png"),
      QStringLiteral("PNG (*.png)"));
  if (path.isEmpty() || ExportPng(viewer, path)) return;
  QMessageBox::warning(
      this, QStringLiteral("PNGで保存"),
      QStringLiteral("%1 に書き込めません。書き込めるフォルダーを選んでください。").arg(path));
}

}  // namespace tivaloren::qt
