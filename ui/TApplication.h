#pragma once

#include <QApplication>

// The application object. Errors that leave an event handler end here, in
// one place, and are shown in the standard error box; the window stays
// usable.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};
