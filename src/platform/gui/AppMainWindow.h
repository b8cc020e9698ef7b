#pragma once

class CWnd;

// The application's main window, as the host registers it; null until then.
// Any thread may ask; the window itself belongs to the GUI thread.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);
