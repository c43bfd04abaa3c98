// A stand-in for Windows' UIAutomationCore.dll that records what a program
// tells UI Automation, for the screen-reader test under Wine. It says that a
// client listens, as Windows does while a screen reader runs. When a client
// asks a window for its root element, it writes down every element below it
// with its control type and name; afterwards, every focus change and every
// notification, one line each, to the file named by CALC_UIA_LOG:
//
//   element DEPTH CONTROL-TYPE NAME
//   focus CONTROL-TYPE NAME
//   notification PROCESSING TEXT
//
// where PROCESSING is UI Automation's NotificationProcessing, a number.
// Texts are written as UTF-8.
#include <windows.h>

#include <ole2.h>
// Defines the interfaces' identifiers here, as no MinGW library has them.
#include <initguid.h>
#include <uiautomationcore.h>

#include <cstdio>
#include <string>

namespace {

constexpr PROPERTYID ControlTypeProperty = 30003;
constexpr PROPERTYID NameProperty = 30005;
constexpr EVENTID FocusChangedEvent = 20005;

std::string utf8(const wchar_t* text, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string fromBstr(BSTR text)
{
    return text ? utf8(text, static_cast<int>(SysStringLen(text))) : std::string();
}

void record(const std::string& line)
{
    wchar_t path[MAX_PATH];
    if (GetEnvironmentVariableW(L"CALC_UIA_LOG", path, MAX_PATH) == 0)
        return;
    if (FILE* log = _wfopen(path, L"ab")) {
        std::fputs((line + "\n").c_str(), log);
        std::fclose(log);
    }
}

std::string describe(IRawElementProviderSimple* element)
{
    std::string type = "?";
    std::string name;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(element->GetPropertyValue(ControlTypeProperty, &value)) && value.vt == VT_I4)
        type = std::to_string(value.lVal);
    VariantClear(&value);
    if (SUCCEEDED(element->GetPropertyValue(NameProperty, &value)) && value.vt == VT_BSTR)
        name = fromBstr(value.bstrVal);
    VariantClear(&value);
    return type + " " + name;
}

void recordTree(IRawElementProviderFragment* fragment, int depth)
{
    IRawElementProviderSimple* simple = nullptr;
    if (SUCCEEDED(
            fragment->QueryInterface(IID_IRawElementProviderSimple, reinterpret_cast<void**>(&simple)))) {
        record("element " + std::to_string(depth) + " " + describe(simple));
        simple->Release();
    }
    IRawElementProviderFragment* child = nullptr;
    if (FAILED(fragment->Navigate(NavigateDirection_FirstChild, &child)))
        return;
    while (child != nullptr) {
        recordTree(child, depth + 1);
        IRawElementProviderFragment* next = nullptr;
        if (FAILED(child->Navigate(NavigateDirection_NextSibling, &next)))
            next = nullptr;
        child->Release();
        child = next;
    }
}

} // namespace

extern "C" {

__declspec(dllexport) BOOL WINAPI UiaClientsAreListening()
{
    return TRUE;
}

__declspec(dllexport) LRESULT WINAPI
    UiaReturnRawElementProvider(HWND, WPARAM, LPARAM, IRawElementProviderSimple* element)
{
    IRawElementProviderFragment* root = nullptr;
    if (element != nullptr
        && SUCCEEDED(
            element->QueryInterface(IID_IRawElementProviderFragment, reinterpret_cast<void**>(&root)))) {
        recordTree(root, 0);
        root->Release();
    }
    return 0;
}

__declspec(dllexport) HRESULT WINAPI UiaHostProviderFromHwnd(HWND, IRawElementProviderSimple** provider)
{
    *provider = nullptr;
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAutomationPropertyChangedEvent(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT)
{
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAutomationEvent(IRawElementProviderSimple* element, EVENTID event)
{
    if (event == FocusChangedEvent && element != nullptr)
        record("focus " + describe(element));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI UiaRaiseNotificationEvent(
    IRawElementProviderSimple*, int /*kind*/, int processing, BSTR text, BSTR /*activityId*/)
{
    record("notification " + std::to_string(processing) + " " + fromBstr(text));
    return S_OK;
}

} // extern "C"
