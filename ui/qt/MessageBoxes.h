// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>
#include <string_view>

// The program's two message boxes and their texts.

// The application title: the caption of the window and of the boxes.
QString ApplicationTitle();

// UTF-8 text as a QString.
QString FromUtf8(std::string_view text);

// Modal box with "Done. N files.", caption "Korvalin", no icon and one OK
// button, centred on the screen.
void ShowResultBox(int count);

// The standard error box, with the full-stop rule: caption "Korvalin", error icon, one OK button.
void ShowErrorBox(const QString& message);
// The same for an error, with the line that names a record whose stored
// name leaves no file name.
void ShowErrorBox(const std::exception& error);
