#pragma once

class Form1;

// Lets the main window's menu open the settings dialogs and the About box, and lets
// those dialogs tell the main window what changed.
void connectProgramWindows(Form1 *form1);
