// The breakpoints and watchpoints: each listed with a box to enable it, added by kind and address
// (hex, a label or an expression such as LOOP+4; what is wrong with a bad one is said below the
// field), deleted by selection.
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
  QPushButton* add_;
  QPushButton* delete_;
  QLabel* problem_;
  bool filling_ = false;
};

}  // namespace tivaloren::qt
