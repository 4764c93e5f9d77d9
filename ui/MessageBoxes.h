#pragma once

#include <QString>

class QWidget;

// The program's two message boxes and their texts.

// The application title: the caption of the window and of the boxes.
QString ApplicationTitle();

// "Done. N files." for every count, one and zero included.
QString ResultBoxText(int count);

// An error message as the error box shows it: with a full stop appended when
// its last character sorts after ".".
QString ErrorBoxText(const QString& message);

// Modal box with the result text, caption "Korvalin", no icon and one OK
// button, centred on the screen.
void ShowResultBox(int count);

// The standard error box: caption "Korvalin", error icon, one OK button.
void ShowErrorBox(const QString& message);
