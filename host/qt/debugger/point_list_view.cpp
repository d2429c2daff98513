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
constexpr std::array<KindEntry, 9> Kinds = {{{WatchKind::Breakpoint, "ブレークポイント (PC)", true},
                                             {WatchKind::DataRead, "データ読み出し", true},
                                             {WatchKind::DataWrite, "データ書き込み", true},
                                             {WatchKind::DataAccess, "データ読み書き", true},
                                             {WatchKind::VramWrite, "VRAM書き込み", true},
                                             {WatchKind::VdpRegisterWrite, "VDPレジスタ書き込み", true},
                                             {WatchKind::Report, "レポート", false},
                                             {WatchKind::VerticalBlank, "垂直帰線", false},
                                             {WatchKind::RegisterValue, "レジスタの値", true}}};

const KindEntry& EntryOf(WatchKind kind) {
  for (const KindEntry& entry : Kinds)
    if (entry.kind == kind) return entry;
  return Kinds.front();
}

QString Hex(uint16_t value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

// Where the point watches: an address, a range, a register; the label text it follows, if any.
QString PlaceText(const host::SessionPoint& point) {
  if (!EntryOf(point.kind).has_address) return {};
  QString text =
      point.kind == WatchKind::RegisterValue ? QStringLiteral("R%1").arg(point.address) : Hex(point.address);
  if (point.last != point.address) text += QStringLiteral("-") + Hex(point.last);
  if (!point.label_text.empty())
    text += QStringLiteral(" (%1)").arg(QString::fromStdString(point.label_text));
  return text;
}

QString ConditionText(const host::SessionPoint& point) {
  QString text;
  if (point.value) text = QStringLiteral("= ") + Hex(*point.value);
  if (point.when) {
    if (!text.isEmpty()) text += QStringLiteral(", ");
    text += QStringLiteral("R%1 = %2 のとき").arg(point.when->number).arg(Hex(point.when->value));
  }
  return text;
}

}  // namespace

QString PointListView::KindText(WatchKind kind) { return QString::fromUtf8(EntryOf(kind).text); }

PointListView::PointListView(host::MachineSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      table_(new QTableWidget(0, 3, this)),
      kind_(new QComboBox(this)),
      address_(new QLineEdit(this)),
      value_(new QLineEdit(this)),
      condition_(new QLineEdit(this)),
      add_(new QPushButton(QStringLiteral("追加"), this)),
      delete_(new QPushButton(QStringLiteral("削除"), this)),
      problem_(new QLabel(this)) {
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("種類"), QStringLiteral("アドレス"), QStringLiteral("条件")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (const KindEntry& entry : Kinds) kind_->addItem(QString::fromUtf8(entry.text));
  address_->setPlaceholderText(QStringLiteral("アドレス: 4010, LOOP+4, F000..F01F, R3"));
  value_->setPlaceholderText(QStringLiteral("値 (任意): 0005"));
  condition_->setPlaceholderText(QStringLiteral("条件 (任意): R3=0005"));
  problem_->setWordWrap(true);
  for (QLineEdit* field : {address_, value_, condition_})
    connect(field, &QLineEdit::returnPressed, this, &PointListView::Add);
  connect(add_, &QPushButton::clicked, this, &PointListView::Add);
  connect(delete_, &QPushButton::clicked, this, &PointListView::Delete);
  connect(table_, &QTableWidget::cellChanged, this, &PointListView::Toggled);
  auto* fields = new QHBoxLayout;
  fields->addWidget(kind_);
  fields->addWidget(address_, 2);
  fields->addWidget(value_, 1);
  fields->addWidget(condition_, 1);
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
    table_->setItem(row, 1, new QTableWidgetItem(PlaceText(point)));
    table_->setItem(row, 2, new QTableWidgetItem(ConditionText(point)));
  }
  filling_ = false;
}

// A point that cannot be set is not added: the fields are marked and why is said.
void PointListView::Add() {
  const std::string problem =
      session_.AddPoint(Kinds.at(kind_->currentIndex()).kind, address_->text().toStdString(),
                        value_->text().toStdString(), condition_->text().toStdString());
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
