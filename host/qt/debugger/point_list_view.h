// The breakpoints and watchpoints: each listed with a box to enable it, added by kind, where (an
// address in hex, a label or an expression such as LOOP+4, a range LOOP..LOOP+7, a register R3),
// the value an access must have and a register condition (R3=0005), both optional; what is wrong
// with a bad one is said below the fields. Deleted by selection.
#pragma once

#include <QWidget>

#include "host/common/machine_session.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tivaloren::qt {

class PointListView : public QWidget {
  Q_OBJECT

 public:
  PointListView(host::MachineSession& session, QWidget* parent = nullptr);

  // Shows the session's points anew.
  void Show();
  static QString KindText(WatchKind kind);

  QComboBox* KindField() const { return kind_; }
  QLineEdit* AddressField() const { return address_; }
  QLineEdit* ValueField() const { return value_; }
  QLineEdit* ConditionField() const { return condition_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* DeleteButton() const { return delete_; }
  QTableWidget* Table() const { return table_; }
  QLabel* Problem() const { return problem_; }

 private:
  void Add();
  void Delete();
  void Toggled(int row, int column);

  host::MachineSession& session_;
  QTableWidget* table_;
  QComboBox* kind_;
  QLineEdit* address_;
  QLineEdit* value_;
  QLineEdit* condition_;
  QPushButton* add_;
  QPushButton* delete_;
  QLabel* problem_;
  bool filling_ = false;
};

}  // namespace tivaloren::qt
