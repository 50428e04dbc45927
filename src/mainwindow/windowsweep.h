#pragma once

class QWidget;

// Closes every open message box, so that whoever waits for an answer gets one (No).
void closeMessageBoxes();
// Closes every open window of the program other than keep.
void closeOtherWindows(const QWidget *keep);
