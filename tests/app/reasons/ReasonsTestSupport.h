#pragma once
// What the tests of the reasons windows share: what a user enters in the reason dialog, opening
// an employee's window from the people list, finding it among the children, its grid as shown,
// and a server that loses its links on a statement.
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QString>
#include <QTableView>
#include <QTime>
#include <QTimeEdit>
#include <QTreeWidget>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/MainActions.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/reasons/DialogReasonUnit.h"
#include "app/reasons/FormLegitimateReasonsUnit.h"
#include "client/UQPacket.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowProbes.h"
#include "testserver/QueryHandler.h"
#include "testserver/QueryPayload.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"

namespace app {

// What a user enters in the reason dialog.
struct ReasonInput {
  QDate from, to;
  QTime fromTime, toTime;  // left as they are for several days
  QString reason, remark;
  bool legitimate = false, notCounted = false;
};

inline void Enter(TDialogReason& d, const ReasonInput& in) {
  d.FromDate->setDate(in.from);
  d.ToDate->setDate(in.to);
  if (in.from == in.to) {
    d.FromTime->setTime(in.fromTime);
    d.ToTIme->setTime(in.toTime);
  }
  d.Reason->setText(in.reason);
  d.Remark->setPlainText(in.remark);
  if (d.CalcAsWorkTime->isEnabled()) d.CalcAsWorkTime->setChecked(in.legitimate);
  if (d.ButNotCalculate->isEnabled()) d.ButNotCalculate->setChecked(in.notCounted);
}

// Selects the employee (his index in the domain) in the people list and runs the reasons action.
inline void OpenReasons(TFormZentrixMain& w, int employee) {
  QTreeWidget* list = PeoplesList(w.ParamsPanel());
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    if (item->data(0, Qt::UserRole).toInt() == employee) {
      list->setCurrentItem(item);
      item->setSelected(true);
    }
  }
  w.Actions().ActionLegitimateReasons->trigger();
  ProcessPending();
}

// The employee's reasons window among the children, or null.
inline TFormLegitimateReasons* ReasonsWindow(TFormZentrixMain& w, int32_t employeeId) {
  for (QMdiSubWindow* child : w.Children().List()) {
    auto* form = dynamic_cast<TFormLegitimateReasons*>(child);
    if (form && form->FEmployeeID == employeeId) return form;
  }
  return nullptr;
}

// The grid's rows as shown (the visible columns joined by "|"), top to bottom.
inline std::vector<std::string> Grid(const TFormLegitimateReasons& form) {
  std::vector<std::string> rows;
  const QAbstractItemModel* m = form.ReasonsDBGrid->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    QString row;
    for (int c = 0; c < m->columnCount(); ++c) {
      if (form.ReasonsDBGrid->isColumnHidden(c)) continue;
      if (!row.isEmpty()) row += '|';
      row += m->index(r, c).data().toString();
    }
    rows.push_back(row.toStdString());
  }
  return rows;
}

// Loses every link of the server, once, when a statement beginning with `verb` arrives, without
// answering it: the statement never runs, or, with `runs`, it runs and only its answer is lost.
// Every other statement is answered as the stand-in server answers it.
class LinkCutter {
 public:
  LinkCutter(testserver::Server& server, testserver::SqlEngine& engine, std::string verb, bool runs)
      : state_(std::make_shared<State>()) {
    server.SetRequestHandler(client::pkQuery,
                             [state = state_, &engine, verb, runs](const testserver::Request& r) {
                               testserver::QueryRequest request;
                               testserver::DecodeQueryRequest(r.Packet.Payload(), request);
                               std::lock_guard lock(state->mutex);
                               if (state->cut || request.sql.rfind(verb, 0) != 0)
                                 return testserver::QueryReplyPackets(engine, r.Packet.Payload());
                               if (runs) testserver::QueryReplyPackets(engine, r.Packet.Payload());
                               state->cut = true;
                               state->signal.notify_all();
                               return std::vector<client::TQPacket>{};
                             });
    // The links go from a thread of their own, not from under the link that holds the statement.
    dropper_ = std::thread([state = state_, &server] {
      bool cut = false;
      {
        std::unique_lock lock(state->mutex);
        state->signal.wait_for(lock, std::chrono::seconds(10),
                               [&] { return state->cut || state->done; });
        cut = state->cut;
      }
      if (cut) server.DropLinks();
    });
  }
  ~LinkCutter() {
    {
      std::lock_guard lock(state_->mutex);
      state_->done = true;
      state_->signal.notify_all();
    }
    dropper_.join();
  }
  LinkCutter(const LinkCutter&) = delete;
  LinkCutter& operator=(const LinkCutter&) = delete;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable signal;
    bool cut = false, done = false;
  };
  std::shared_ptr<State> state_;
  std::thread dropper_;
};

}  // namespace app
