// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

class QWidget;

// The file-open dialog `OD`: asks for one clip-gallery package. Each choice
// gets a dialog of its own, destroyed before the choice is returned, so no
// dialog outlives it to watch the package's folder while a run writes there.
class TOpenDialog {
 public:
  // Shows the dialog modally over `parent`; returns the chosen path, or
  // nothing when the user cancels. A typed name need not exist.
  std::optional<QString> Execute(QWidget* parent) const;
};
