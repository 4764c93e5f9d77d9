#pragma once

#include <QApplication>
#include <functional>

// The application object. Errors that leave an event handler end here, in
// one place, and are shown in the standard error box; the window stays
// usable.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  // Runs an event handler and shows the error that leaves it. Handlers go
  // through here so that no exception unwinds through Qt's own code, which
  // is not built to pass them on.
  static void HandleEvent(const std::function<void()>& handler);

  // The last resort for an error that a handler let through all the same.
  bool notify(QObject* receiver, QEvent* event) override;
};
