#include "host/qt/debugger/point_list_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace tivaloren::qt {
namespace {

struct KindEntry {
  WatchKind kind;
  const char* text;
  bool has_address;
};
constexpr std::array<KindEntry, 8> Kinds = {{{WatchKind::Breakpoint, "ブレークポイント (PC)", true},
                                             {WatchKind::DataRead, "データ読み出し", true},
                                             {WatchKind::DataWrite, "データ書き込み", true},
                                             {WatchKind::DataAccess, "データ読み書き", true},
                                             {WatchKind::VramWrite, "VRAM書き込み", true},
                                             {WatchKind::VdpRegisterWrite, "VDPレジスタ書き込み", true},
                                             {WatchKind::Report, "レポート", false},
                                             {WatchKind::VerticalBlank, "垂直帰線", false}}};

const KindEntry& EntryOf(WatchKind kind) {
  for (const KindEntry& entry : Kinds)
    if (entry.kind == kind) return entry;
  return Kinds.front();
}

}  // namespace

QString PointListView::KindText(WatchKind kind) { return QString::fromUtf8(EntryOf(kind).text); }

PointListView::PointListView(host::MachineSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      table_(new QTableWidget(0, 2, this)),
      kind_(new QComboBox(this)),
      address_(new QLineEdit(this)),
      add_(new QPushButton(QStringLiteral("追加"), this)),
      delete_(new QPushButton(QStringLiteral("削除"), this)),
      problem_(new QLabel(this)) {
  table_->setHorizontalHeaderLabels({QStringLiteral("種類"), QStringLiteral("アドレス")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (const KindEntry& entry : Kinds) kind_->addItem(QString::fromUtf8(entry.text));
  address_->setPlaceholderText(QStringLiteral("アドレス: 4010, >4010, LOOP, LOOP+4"));
  problem_->setWordWrap(true);
  connect(address_, &QLineEdit::returnPressed, this, &PointListView::Add);
  connect(add_, &QPushButton::clicked, this, &PointListView::Add);
  connect(delete_, &QPushButton::clicked, this, &PointListView::Delete);
  connect(table_, &QTableWidget::cellChanged, this, &PointListView::Toggled);
  auto* fields = new QHBoxLayout;
  fields->addWidget(kind_);
  fields->addWidget(address_);
  fields->addWidget(add_);
  fields->addWidget(delete_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(fields);
  layout->addWidget(problem_);
}

void PointListView::Show() {
  filling_ = true;
  const auto& points = session_.Points();
  table_->setRowCount(static_cast<int>(points.size()));
  for (int row = 0; row < static_cast<int>(points.size()); ++row) {
    const host::SessionPoint& point = points[row];
    auto* kind = new QTableWidgetItem(KindText(point.kind));
    kind->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    kind->setCheckState(point.enabled ? Qt::Checked : Qt::Unchecked);
    table_->setItem(row, 0, kind);
    QString address = EntryOf(point.kind).has_address
                          ? QStringLiteral("%1").arg(point.address, 4, 16, QLatin1Char('0')).toUpper()
                          : QString();
    if (!point.label_text.empty())
      address += QStringLiteral(" (%1)").arg(QString::fromStdString(point.label_text));
    table_->setItem(row, 1, new QTableWidgetItem(address));
  }
  filling_ = false;
}

// An address that cannot be read (for a kind that needs one) is marked, why is said, and nothing
// is added.
void PointListView::Add() {
  const KindEntry& entry = Kinds.at(kind_->currentIndex());
  std::string problem;
  if (entry.has_address) {
    problem = session_.AddPoint(entry.kind, address_->text().toStdString());
  } else {
    session_.AddPointAt(entry.kind, 0);
  }
  address_->setStyleSheet(problem.empty() ? QString() : QStringLiteral("background: #fcc"));
  problem_->setText(problem.empty() ? QString()
                                    : QStringLiteral("追加できません: ") + QString::fromStdString(problem));
  Show();
}

void PointListView::Delete() {
  const int row = table_->currentRow();
  if (row < 0) return;
  session_.DeletePoint(static_cast<size_t>(row));
  Show();
}

void PointListView::Toggled(int row, int column) {
  if (filling_ || column != 0) return;
  session_.SetPointEnabled(static_cast<size_t>(row), table_->item(row, 0)->checkState() == Qt::Checked);
}

}  // namespace tivaloren::qt
