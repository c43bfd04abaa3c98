// Asks the program's window for its UI Automation root element, as a screen
// reader does when it starts or when the window gains the focus: the window
// then starts serving UI Automation. Waits up to 60 s for the window.
// Exit code 0 once asked, 1 when no window appeared.
#include <windows.h>

int main()
{
    constexpr LPARAM UiaRootObjectId = -25;
    for (int tries = 0; tries < 600; ++tries) {
        if (HWND window = FindWindowW(nullptr, L"Orvelin Rating Calc")) {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_GETOBJECT, 0, UiaRootObjectId, SMTO_ABORTIFHUNG, 30000, &result);
            return 0;
        }
        Sleep(100);
    }
    return 1;
}
