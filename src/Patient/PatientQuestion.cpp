/*
 * Puts a question in a message box titled with the product's name; the keyed form looks up its
 * text and passes it to the text form.
 */
#include "Patient/PatientQuestion.h"

#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/MessageBox.h"

int AskPatientQuestion(const char* key, UINT buttons)
{
    return AskPatientQuestionText(GetStr(key).str(), buttons);
}

int AskPatientQuestionText(const std::wstring& text, UINT buttons)
{
    CWnd* main = AfxGetMainWnd();
    // Without a main window the box is shown with no owner.
    return platform::gui::MessageBox(main ? main->GetSafeHwnd() : nullptr, text, utilsOrvena::GetProductName().str(),
                                     buttons | MB_ICONQUESTION);
}
