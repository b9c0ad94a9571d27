/*
 * Runs the setup as one modal dialog frame with a child dialog for each page. The constructor
 * fixes which pages are shown and in what order: the licence page only with a licence text, the
 * folder page only for a non-update, the packages page only when any package is visible. Next,
 * Back and Cancel move m_index through m_order, and showPage sets the header, buttons and focus
 * for each page. Next on the Ready page builds the install request and starts a worker thread
 * running RunInstall. The worker reaches the frame only through WM_SETUP_* messages; its
 * WM_SETUP_DONE leads to installDone, which joins the thread and fills the finish page.
 */
#include "setupwizard.h"

#include "folderfield.h"
#include "installer.h"
#include "installlog.h"
#include "packagetree.h"
#include "pagetexts.h"
#include "resource.h"
#include "setupinfo.h"
#include "windowutil.h"
#include "wintext.h"
#include "wizardobserver.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Posted by the package tree after a toggle.
constexpr UINT WM_SETUP_PACKAGES = WM_APP + 20;
// Posted after a DPI change: fonts, icons and the pages' places again.
constexpr UINT WM_SETUP_RELAYOUT = WM_APP + 21;

// The property that marks the wizard's window (for tools that drive it, like the tests').
constexpr wchar_t WizardProperty[] = L"VexorSetupWizard";

// The values index PageTemplate and m_page, so they must stay in the order of the templates and
// below PageCount.
enum class TPage { Welcome, Licence, Folder, Packages, Ready, Progress, Finish };
constexpr int PageTemplate[] = {IDD_PAGE_WELCOME,  IDD_PAGE_LICENCE, IDD_PAGE_FOLDER,
                                IDD_PAGE_PACKAGES, IDD_PAGE_READY,   IDD_PAGE_PROGRESS,
                                IDD_PAGE_FINISH};
// Must equal both the number of TPage values and the number of PageTemplate entries.
constexpr int PageCount = 7;

// Strips spaces and tabs from both ends only. A text made of nothing else becomes empty, which the
// constructor treats as no licence.
std::wstring trimmed(const std::wstring& text) {
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

std::wstring normalFolder(const std::wstring& typed) {
    return Wide(NormalFolder(Utf16(typed)));
}

// Free bytes for the user on the drive of `folder` (its nearest existing ancestor); false when
// not known.
bool freeSpace(std::wstring folder, std::uint64_t& bytes) {
    // Free space can only be asked of a path that exists, so the walk climbs from a folder not yet
    // made to its nearest existing ancestor. If ParentFolder runs out to an empty string, the
    // space is unknown.
    while (!folder.empty() && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        folder = ParentFolder(folder);
    if (folder.empty())
        return false;
    // The path is given a trailing backslash, as GetDiskFreeSpaceExW expects of a directory.
    if (folder.back() != L'\\')
        folder += L'\\';
    // Asks only for the bytes free to the calling user, which under disk quotas can be fewer than
    // the drive's total free space.
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr))
        return false;
    bytes = available.QuadPart;
    return true;
}

// Holds all state of one modal run, and its window procedures reach it through the DWLP_USER of
// the frame and of each page. The worker thread reads m_request, m_observer, m_logPath and
// m_frame. All four are set before the thread starts and are not changed until installDone has
// joined it.
class TSetupWizard {
public:
    TSetupWizard(TSetupInfo& info, const TSetupOptions& options, const std::wstring& setupPath,
                 bool chinese);
    ~TSetupWizard();
    int Run();

private:
    static INT_PTR CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK pageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static DWORD WINAPI installThread(void* self);

    INT_PTR frame(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR page(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void init(HWND window);
    void initPages();
    void layout();
    void showPage(std::size_t index);
    void updateButtons();
    void next();
    void back();
    void cancel();
    bool acceptFolder();
    void browse();
    void updateSpace();
    void updateRequired();
    void fillReady();
    void startInstall();
    void installDone(int code);
    void stopping();
    LRESULT askReplace(const std::wstring& path);
    void askVolume(const std::wstring& missing, std::wstring& chosen);
    void askDatabaseFolder(const std::wstring& database, std::wstring& chosen);
    int ask(const std::wstring& text, UINT flags) const;

    TPage current() const { return m_order[m_index]; }
    HWND pageWindow(TPage p) const { return m_page[int(p)]; }
    std::wstring text(TPageText id) const;
    std::uint64_t requiredBytes() const;
    void setText(TPage p, int id, const std::wstring& value) const {
        SetDlgItemTextW(pageWindow(p), id, value.c_str());
    }

    TSetupInfo& m_info;
    const TSetupOptions& m_options;
    std::wstring m_setupPath;
    bool m_chinese;
    std::wstring m_product;
    std::wstring m_caption;

    HWND m_frame = nullptr;
    // Indexed by TPage. A page not in m_order keeps nullptr, which initPages, layout, showPage and
    // the update methods check before use.
    HWND m_page[PageCount] = {};
    // The pages in the order they are shown. m_index is a position in this vector, not a TPage
    // value.
    std::vector<TPage> m_order;
    std::size_t m_index = 0;
    HFONT m_titleFont = nullptr;
    HICON m_headerIcon = nullptr;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    std::unique_ptr<TPackageTree> m_tree;

    std::wstring m_folder;
    bool m_update = false;

    TInstallRequest m_request;
    std::unique_ptr<TWizardObserver> m_observer;
    HANDLE m_thread = nullptr;
    std::wstring m_logPath;
    bool m_temporaryLog = false;
    // True while the cancel question is open. A WM_SETUP_DONE that arrives meanwhile is kept in
    // m_deferredDone, which is -1 when none is waiting.
    bool m_asking = false;
    int m_deferredDone = -1;
    // Starts as Cancelled and is set by installDone. The finish page's header and the code
    // EndDialog returns from that page both come from it.
    int m_result = SetupExit::Cancelled;
};

TSetupWizard::TSetupWizard(TSetupInfo& info, const TSetupOptions& options,
                           const std::wstring& setupPath, bool chinese)
    : m_info(info), m_options(options), m_setupPath(setupPath), m_chinese(chinese),
      m_product(info.ProductName()), m_caption(info.Setting("Title")), m_update(info.IsUpdate()) {
    // A folder given on the command line wins once it is normalized. One that normalizes to empty
    // falls back to the default folder.
    const std::wstring given = normalFolder(Wide(options.folder));
    m_folder = given.empty() ? m_info.DefaultFolder() : given;
    m_order.push_back(TPage::Welcome);
    // A licence of only spaces and tabs counts as none, and the page is left out.
    if (!trimmed(m_info.Setting("LicenseText")).empty())
        m_order.push_back(TPage::Licence);
    // An update goes into the installed product's folder, which the install finds itself.
    if (!m_update)
        m_order.push_back(TPage::Folder);
    if (m_info.Packages().AnyVisible())
        m_order.push_back(TPage::Packages);
    // Ready, Progress and Finish are always the last three entries, in that order. startInstall
    // steps to Progress with m_index + 1, and installDone shows Finish as the last entry.
    m_order.push_back(TPage::Ready);
    m_order.push_back(TPage::Progress);
    m_order.push_back(TPage::Finish);
}

// Waits for a still running install thread before the members it reads are destroyed.
TSetupWizard::~TSetupWizard() {
    if (m_thread) {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    if (m_titleFont)
        DeleteObject(m_titleFont);
    for (HICON icon : {m_headerIcon, m_bigIcon, m_smallIcon})
        if (icon)
            DestroyIcon(icon);
}

// Fills only {product}. Texts with other placeholders go through FillText where they are used.
std::wstring TSetupWizard::text(TPageText id) const {
    return FillText(PageText(id, m_chinese), {{L"product", m_product}});
}

// Owned by the frame, so each message box is modal to the wizard and carries the setup's title.
int TSetupWizard::ask(const std::wstring& question, UINT flags) const {
    return MessageBoxW(m_frame, question.c_str(), m_caption.c_str(), flags);
}

// The bytes of the chosen packages plus the runtime image, which the install writes as the
// uninstaller.
std::uint64_t TSetupWizard::requiredBytes() const {
    return m_info.Packages().RequiredBytes() + m_info.RuntimeBytes();
}

// DialogBoxParamW returns -1 when the dialog cannot be created. Otherwise it returns the value
// given to EndDialog, a SetupExit code.
int TSetupWizard::Run() {
    const INT_PTR code = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_WIZARD),
                                         nullptr, frameProc, reinterpret_cast<LPARAM>(this));
    if (code < 0) {
        std::fprintf(stderr, "error: cannot show the setup window (%lu)\n", GetLastError());
        return SetupExit::Failed;
    }
    return int(code);
}

// Messages that arrive before WM_INITDIALOG find DWLP_USER still zero and get the default
// handling.
INT_PTR CALLBACK TSetupWizard::frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<TSetupWizard*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->init(window);
        // Returning FALSE keeps the dialog manager from moving the focus that showPage set.
        return FALSE; // focus set by init
    }
    auto* self = reinterpret_cast<TSetupWizard*>(GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->frame(message, wParam, lParam) : FALSE;
}

// Each page gets the wizard pointer from init through CreateDialogParamW, and stores it in
// WM_INITDIALOG.
INT_PTR CALLBACK TSetupWizard::pageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return FALSE;
    }
    auto* self = reinterpret_cast<TSetupWizard*>(GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->page(window, message, wParam, lParam) : FALSE;
}

// Creates child dialogs only for the pages in m_order, then fills them, places them and shows the
// first one.
void TSetupWizard::init(HWND window) {
    m_frame = window;
    // The value is only a marker; the property's presence is what counts.
    SetPropW(window, WizardProperty, reinterpret_cast<HANDLE>(1));
    SetWindowTextW(window, m_caption.c_str());
    m_bigIcon = LoadIconSized(IDI_SETUP, GetSystemMetrics(SM_CXICON));
    m_smallIcon = LoadIconSized(IDI_SETUP, GetSystemMetrics(SM_CXSMICON));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    SetDlgItemTextW(window, IDC_BACK, text(TPageText::Back).c_str());
    SetDlgItemTextW(window, IDCANCEL, text(TPageText::Cancel).c_str());
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (TPage p : m_order) {
        HWND page = CreateDialogParamW(instance, MAKEINTRESOURCEW(PageTemplate[int(p)]), window,
                                       pageProc, reinterpret_cast<LPARAM>(this));
        // A page's control id becomes its template id, so a page can be found by that id.
        SetWindowLongPtrW(page, GWLP_ID, PageTemplate[int(p)]);
        m_page[int(p)] = page;
    }
    // The order matters: initPages creates the package tree, and layout then places every page and
    // makes the tree's images before the first page is shown.
    initPages();
    layout();
    showPage(0);
}

// Fills the fixed texts of each page that exists. Pages left out of m_order are skipped because
// their window is null.
void TSetupWizard::initPages() {
    if (pageWindow(TPage::Welcome)) {
        setText(TPage::Welcome, IDC_WELCOME_TEXT, WindowsLineBreaks(m_info.Setting("WelcomeText")));
        setText(TPage::Welcome, IDC_WELCOME_HINT, text(TPageText::WelcomeHint));
    }
    if (HWND p = pageWindow(TPage::Licence)) {
        setText(TPage::Licence, IDC_LICENCE_INTRO, text(TPageText::LicenceIntro));
        setText(TPage::Licence, IDC_LICENCE_TEXT, WindowsLineBreaks(m_info.Setting("LicenseText")));
        setText(TPage::Licence, IDC_LICENCE_ACCEPT, text(TPageText::LicenceAccept));
        setText(TPage::Licence, IDC_LICENCE_DECLINE, text(TPageText::LicenceDecline));
        // Decline starts selected, so Next stays disabled until the user chooses accept.
        CheckRadioButton(p, IDC_LICENCE_ACCEPT, IDC_LICENCE_DECLINE, IDC_LICENCE_DECLINE);
    }
    if (HWND p = pageWindow(TPage::Folder)) {
        const bool changeable = m_info.AllowChangeFolder();
        setText(TPage::Folder, IDC_FOLDER_INTRO,
                text(changeable ? TPageText::FolderIntro : TPageText::FolderIntroFixed));
        setText(TPage::Folder, IDC_FOLDER_GROUP, text(TPageText::FolderGroup));
        setText(TPage::Folder, IDC_FOLDER_BROWSE, text(TPageText::Browse));
        setText(TPage::Folder, IDC_FOLDER_WARNING, text(TPageText::SpaceTooSmall));
        // Raises the edit's limit to 32000 characters so that long paths can be typed.
        SendDlgItemMessageW(p, IDC_FOLDER_EDIT, EM_LIMITTEXT, 32000, 0);
        setText(TPage::Folder, IDC_FOLDER_EDIT, m_folder);
        // A fixed folder is shown read-only with no Browse button. acceptFolder still checks it
        // when Next is pressed.
        if (!changeable) {
            SendDlgItemMessageW(p, IDC_FOLDER_EDIT, EM_SETREADONLY, TRUE, 0);
            ShowWindow(GetDlgItem(p, IDC_FOLDER_BROWSE), SW_HIDE);
        }
    }
    if (HWND p = pageWindow(TPage::Packages)) {
        setText(TPage::Packages, IDC_PACKAGES_INTRO, text(TPageText::PackagesIntro));
        TInstallPlanner& planner = m_info.Planner();
        const bool chinese = m_chinese;
        // The label lambda keeps a reference to the planner, which belongs to the setup info that
        // outlives the wizard in RunSetupWizard.
        m_tree = std::make_unique<TPackageTree>(
            m_info.Packages(), [&planner, chinese](const TShownPackage& package) {
                const std::wstring name = Wide(planner.Text(package.name));
                // A package of zero bytes shows its name alone. Any other package gets its size in
                // brackets, e.g. "Help (3.4 MB)".
                if (package.bytes == 0)
                    return name;
                return FillText(PageText(TPageText::PackageItem, chinese),
                                {{L"name", name}, {L"size", SizeText(package.bytes)}});
            });
        HWND frame = m_frame;
        // Each toggle posts WM_SETUP_PACKAGES to the frame, whose handler refreshes the required
        // size on the packages page.
        m_tree->Attach(GetDlgItem(p, IDC_PACKAGES_TREE),
                       [frame] { PostMessageW(frame, WM_SETUP_PACKAGES, 0, 0); });
    }
    if (pageWindow(TPage::Ready))
        setText(TPage::Ready, IDC_READY_INTRO, text(TPageText::ReadyIntro));
    if (HWND p = pageWindow(TPage::Progress)) {
        setText(TPage::Progress, IDC_PROGRESS_STATUS, text(TPageText::ProgressPreparing));
        // The bar runs from 0 to 1000, the range of the observer's Permille used in
        // WM_SETUP_PROGRESS.
        SendDlgItemMessageW(p, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, 1000);
    }
}

// Runs once in init and again after each DPI change. Each font or icon it makes replaces the
// previous one, which is then freed.
void TSetupWizard::layout() {
    // The title in bold, from the dialog's own font at its present size.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_frame, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    if (font && GetObjectW(font, sizeof lf, &lf)) {
        lf.lfWeight = FW_BOLD;
        // The bold font is set before the old one is deleted, so the title never holds a freed
        // font.
        HFONT bold = CreateFontIndirectW(&lf);
        SendDlgItemMessageW(m_frame, IDC_HEADER_TITLE, WM_SETFONT, WPARAM(bold), TRUE);
        if (m_titleFont)
            DeleteObject(m_titleFont);
        m_titleFont = bold;
    }
    HWND iconControl = GetDlgItem(m_frame, IDC_HEADER_ICON);
    RECT r{};
    GetClientRect(iconControl, &r);
    // The icon is loaded at the control's present square size, or at 32 while the control has no
    // size.
    const int size = std::min(r.right - r.left, r.bottom - r.top);
    HICON icon = LoadIconSized(IDI_SETUP, size > 0 ? size : 32);
    SendMessageW(iconControl, STM_SETICON, WPARAM(icon), 0);
    if (m_headerIcon)
        DestroyIcon(m_headerIcon);
    m_headerIcon = icon;
    // Every page in the place of the (hidden) page area.
    RECT area{};
    GetWindowRect(GetDlgItem(m_frame, IDC_PAGE_AREA), &area);
    // Turns the page area's screen coordinates into the frame's client coordinates, where the
    // child pages are placed.
    MapWindowPoints(nullptr, m_frame, reinterpret_cast<POINT*>(&area), 2);
    for (HWND page : m_page)
        if (page)
            SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left,
                         area.bottom - area.top, SWP_NOACTIVATE);
    // The check box images of the tree follow the new DPI.
    if (m_tree)
        m_tree->MakeImages();
}

// Chooses the header of each page. The Folder, Packages and Ready pages refresh their figures on
// every visit, so changes made on other pages show up.
void TSetupWizard::showPage(std::size_t index) {
    m_index = index;
    const TPage shown = current();
    struct THeader {
        TPageText title, subtitle;
    };
    // The welcome header is the default and is kept for the Welcome page.
    THeader header{TPageText::WelcomeTitle, TPageText::WelcomeSubtitle};
    switch (shown) {
    case TPage::Welcome:
        break;
    case TPage::Licence:
        header = {TPageText::LicenceTitle, TPageText::LicenceSubtitle};
        break;
    case TPage::Folder:
        header = {TPageText::FolderTitle, TPageText::FolderSubtitle};
        updateSpace();
        break;
    case TPage::Packages:
        header = {TPageText::PackagesTitle, TPageText::PackagesSubtitle};
        updateRequired();
        break;
    case TPage::Ready:
        header = {TPageText::ReadyTitle, TPageText::ReadySubtitle};
        fillReady();
        break;
    case TPage::Progress:
        header = {TPageText::ProgressTitle, TPageText::ProgressSubtitle};
        break;
    case TPage::Finish:
        // The finish header follows m_result: Failed and Cancelled have their own headers, while
        // Installed, Restart and any other code get the success header.
        if (m_result == SetupExit::Failed)
            header = {TPageText::FailedTitle, TPageText::FailedSubtitle};
        else if (m_result == SetupExit::Cancelled)
            header = {TPageText::CancelledTitle, TPageText::CancelledSubtitle};
        else
            header = {TPageText::FinishTitle, TPageText::FinishSubtitle};
        break;
    }
    SetDlgItemTextW(m_frame, IDC_HEADER_TITLE, text(header.title).c_str());
    SetDlgItemTextW(m_frame, IDC_HEADER_TEXT, text(header.subtitle).c_str());
    // The buttons first: a page is never seen with the buttons of the one before.
    updateButtons();
    // Every other page that exists is hidden, so only the current page is visible.
    for (int i = 0; i < PageCount; ++i)
        if (m_page[i] && TPage(i) != shown)
            ShowWindow(m_page[i], SW_HIDE);
    ShowWindow(pageWindow(shown), SW_SHOW);
    HWND nextButton = GetDlgItem(m_frame, IDC_NEXT);
    // Next gets the focus when it is enabled. The licence page gives the focus to the text
    // instead, and the progress page to Cancel, because Next is disabled there.
    HWND focus = IsWindowEnabled(nextButton) ? nextButton : nullptr;
    if (shown == TPage::Licence)
        focus = GetDlgItem(pageWindow(shown), IDC_LICENCE_TEXT);
    if (shown == TPage::Progress)
        focus = GetDlgItem(m_frame, IDCANCEL);
    if (focus)
        SendMessageW(m_frame, WM_NEXTDLGCTL, WPARAM(focus), TRUE);
    if (shown == TPage::Licence) {
        // The focus selects an edit control's whole text: the licence is read from its start.
        SendMessageW(focus, EM_SETSEL, 0, 0);
        SendMessageW(focus, EM_SCROLLCARET, 0, 0);
    }
}

// Works out every button's state from the current page and the observer alone, so it can be called
// again after any change.
void TSetupWizard::updateButtons() {
    const TPage p = current();
    HWND backButton = GetDlgItem(m_frame, IDC_BACK);
    HWND nextButton = GetDlgItem(m_frame, IDC_NEXT);
    HWND cancelButton = GetDlgItem(m_frame, IDCANCEL);
    const bool finished = p == TPage::Finish;
    ShowWindow(backButton, finished ? SW_HIDE : SW_SHOW);
    ShowWindow(cancelButton, finished ? SW_HIDE : SW_SHOW);
    // Back is disabled on the first page, during the install and on the finish page.
    EnableWindow(backButton, m_index > 0 && p != TPage::Progress && !finished);
    // Next reads Install on the Ready page and Finish on the finish page.
    const TPageText nextText = p == TPage::Ready    ? TPageText::Install
                               : p == TPage::Finish ? TPageText::Finish
                                                    : TPageText::Next;
    SetWindowTextW(nextButton, text(nextText).c_str());
    bool nextEnabled = p != TPage::Progress;
    // On the licence page, Next follows the accept radio button.
    if (p == TPage::Licence)
        nextEnabled = IsDlgButtonChecked(pageWindow(p), IDC_LICENCE_ACCEPT) == BST_CHECKED;
    EnableWindow(nextButton, nextEnabled);
    // Cancel is disabled only once a cancel has been requested during the install, so it cannot be
    // requested twice.
    EnableWindow(cancelButton, !(p == TPage::Progress && m_observer && m_observer->Cancelling()));
    // Enter always presses Next.
    SendMessageW(m_frame, DM_SETDEFID, IDC_NEXT, 0);
}

void TSetupWizard::next() {
    // Ignores a Next command that arrives while the button is disabled.
    if (!IsWindowEnabled(GetDlgItem(m_frame, IDC_NEXT)))
        return;
    switch (current()) {
    case TPage::Folder:
        if (!acceptFolder())
            return;
        break;
    case TPage::Ready:
        // startInstall moves on to the Progress page itself.
        startInstall();
        return;
    case TPage::Progress:
        return;
    case TPage::Finish:
        // Finish closes the wizard with the install's result.
        EndDialog(m_frame, m_result);
        return;
    default:
        break;
    }
    showPage(m_index + 1);
}

void TSetupWizard::back() {
    if (m_index > 0 && current() != TPage::Progress && current() != TPage::Finish)
        showPage(m_index - 1);
}

// The Cancel button, Esc and the close box (through WM_CLOSE) all land here. What happens depends
// on the page.
void TSetupWizard::cancel() {
    switch (current()) {
    case TPage::Finish:
        EndDialog(m_frame, m_result);
        return;
    case TPage::Progress:
        // Ignored before the install has an observer, once a cancel is under way, and while the
        // question is already open.
        if (!m_observer || m_observer->Cancelling() || m_asking)
            return;
        // The install waits while the user decides.
        m_observer->Hold();
        m_asking = true;
        if (ask(text(TPageText::ConfirmCancel), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
            IDYES)
            stopping();
        m_asking = false;
        m_observer->Release();
        // A finish that arrived while the question was open is handled now, after the answer and
        // after the install has been released.
        if (m_deferredDone >= 0) {
            const int code = m_deferredDone;
            m_deferredDone = -1;
            installDone(code);
        }
        return;
    default:
        // Before the install, the wizard quits only after confirmation, with the code Cancelled.
        if (ask(text(TPageText::ConfirmQuit), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            EndDialog(m_frame, SetupExit::Cancelled);
        return;
    }
}

// Asks the observer to cancel. The install's own answer comes later as WM_SETUP_DONE; here only
// the status text and the Cancel button change.
void TSetupWizard::stopping() {
    m_observer->RequestCancel();
    setText(TPage::Progress, IDC_PROGRESS_STATUS, text(TPageText::ProgressCancelling));
    updateButtons();
}

// An empty result from normalizing means the text is not a usable folder, and the user is warned
// with the trimmed text.
bool TSetupWizard::acceptFolder() {
    const std::wstring typed = ItemText(pageWindow(TPage::Folder), IDC_FOLDER_EDIT);
    const std::wstring folder = normalFolder(typed);
    if (folder.empty()) {
        ask(FillText(PageText(TPageText::FolderInvalid, m_chinese),
                     {{L"folder", trimmed(typed)}, {L"product", m_product}}),
            MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(pageWindow(TPage::Folder), IDC_FOLDER_EDIT));
        return false;
    }
    std::uint64_t available = 0;
    const std::uint64_t required = requiredBytes();
    // Too little space only asks: Yes goes on anyway, and No stays on the page. When the free
    // space cannot be found, nothing is asked.
    if (freeSpace(folder, available) && available < required &&
        ask(FillText(PageText(TPageText::FolderNoSpace, m_chinese),
                     {{L"free", SizeText(available)}, {L"size", SizeText(required)}}),
            MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    m_folder = folder;
    // The normalized form is written back, so the edit shows exactly the folder that will be used.
    setText(TPage::Folder, IDC_FOLDER_EDIT, folder);
    return true;
}

// Once the dialog is up, selects the start folder passed in `data`. TRUE marks `data` as a path
// string. Without data, the dialog keeps its own start.
int CALLBACK browseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

void TSetupWizard::browse() {
    HWND page = pageWindow(TPage::Folder);
    std::wstring start = normalFolder(ItemText(page, IDC_FOLDER_EDIT));
    // The walk climbs to the nearest existing ancestor of the typed folder, since only a folder
    // that exists can be selected. `start` lives until the dialog has closed, because the callback
    // reads its characters.
    while (!start.empty() && GetFileAttributesW(start.c_str()) == INVALID_FILE_ATTRIBUTES)
        start = ParentFolder(start);
    const std::wstring title = text(TPageText::FolderBrowseTitle);
    BROWSEINFOW info{};
    info.hwndOwner = m_frame;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = browseCallback;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (!list)
        return;
    // SHGetPathFromIDListW fails for a choice with no file system path. The edit is then left as
    // it was.
    wchar_t path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(list, path);
    // The item list is freed with the task allocator whether or not a path came out.
    CoTaskMemFree(list);
    if (!ok)
        return;
    // The product's own folder name goes below the chosen folder.
    const std::wstring chosen = Wide(BrowsedFolder(Utf16(path), Utf16(m_info.DefaultFolder())));
    SetDlgItemTextW(page, IDC_FOLDER_EDIT, chosen.c_str());
}

// Runs on each visit and on each change in the edit (EN_CHANGE), so the disk is queried as the
// user types.
void TSetupWizard::updateSpace() {
    HWND page = pageWindow(TPage::Folder);
    if (!page)
        return;
    const std::uint64_t required = requiredBytes();
    setText(
        TPage::Folder, IDC_FOLDER_REQUIRED,
        FillText(PageText(TPageText::SpaceRequired, m_chinese), {{L"size", SizeText(required)}}));
    std::uint64_t available = 0;
    const std::wstring folder = normalFolder(ItemText(page, IDC_FOLDER_EDIT));
    const bool known = !folder.empty() && freeSpace(folder, available);
    setText(TPage::Folder, IDC_FOLDER_AVAILABLE,
            known ? FillText(PageText(TPageText::SpaceAvailable, m_chinese),
                             {{L"size", SizeText(available)}})
                  : text(TPageText::SpaceUnknown));
    // The warning shows only when the free space is known and smaller than the space needed.
    ShowWindow(GetDlgItem(page, IDC_FOLDER_WARNING),
               known && available < required ? SW_SHOW : SW_HIDE);
}

void TSetupWizard::updateRequired() {
    if (pageWindow(TPage::Packages))
        setText(TPage::Packages, IDC_PACKAGES_REQUIRED,
                FillText(PageText(TPageText::SpaceRequired, m_chinese),
                         {{L"size", SizeText(requiredBytes())}}));
}

// Builds a plain text summary, each value indented by four spaces: the folder or the update text,
// the checked shown packages if there are any, and the space needed.
void TSetupWizard::fillReady() {
    std::wstring summary = text(TPageText::ReadyFolder) + L"\r\n    " +
                           (m_update ? text(TPageText::ReadyUpdate) : m_folder) + L"\r\n";
    std::wstring packages;
    // Lists only the shown packages that are checked.
    for (const TShownPackage& p : m_info.Packages().Shown())
        if (p.checked)
            packages += L"    " + Wide(m_info.Planner().Text(p.name)) + L"\r\n";
    if (!packages.empty())
        summary += L"\r\n" + text(TPageText::ReadyPackages) + L"\r\n" + packages;
    summary += L"\r\n" + text(TPageText::ReadySpace) + L"\r\n    " + SizeText(requiredBytes());
    setText(TPage::Ready, IDC_READY_SUMMARY, summary);
}

void TSetupWizard::startInstall() {
    m_request.setupPath = m_setupPath;
    // An update passes an empty folder, and the install finds the installed product's folder
    // itself.
    m_request.folder = m_update ? std::wstring() : m_folder;
    m_request.chosen = m_info.Packages().Wanted();
    m_request.sqlServer = Wide(m_options.sqlServer);
    if (!m_update)
        m_info.Planner().SetFolder(u"<INSTALL>", Utf16(m_folder));
    m_logPath = Wide(m_options.logFile);
    m_temporaryLog = m_logPath.empty();
    // Without a /LOG file the install still logs, to a temporary file, so that a failure can show
    // the logged errors. installDone deletes that file.
    if (m_temporaryLog)
        m_logPath = TemporaryLogPath();
    m_observer = std::make_unique<TWizardObserver>(m_frame);
    // The Progress page is shown before the thread starts, so the first progress messages find it
    // on screen.
    showPage(m_index + 1);
    m_thread = CreateThread(nullptr, 0, installThread, this, 0, nullptr);
    // If the thread cannot start, the wizard goes straight to the finish page with Failed.
    if (!m_thread)
        installDone(SetupExit::Failed);
}

// Runs on the worker thread. Any exception becomes Failed, and the result always reaches the frame
// as a posted WM_SETUP_DONE.
DWORD WINAPI TSetupWizard::installThread(void* data) {
    auto* self = static_cast<TSetupWizard*>(data);
    int code = SetupExit::Failed;
    try {
        // The log exists only inside this scope, so it is closed before WM_SETUP_DONE is posted
        // and installDone reads the file.
        TProgressLog log;
        if (!self->m_logPath.empty())
            log.Open(self->m_logPath);
        code = RunInstall(self->m_request, *self->m_observer, log);
    } catch (...) {
        code = SetupExit::Failed;
    }
    PostMessageW(self->m_frame, WM_SETUP_DONE, WPARAM(code), 0);
    return 0;
}

void TSetupWizard::installDone(int code) {
    // Joins the thread, which has already posted its result and is ending.
    if (m_thread) {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    m_result = code;
    // The errors are read before a temporary log is deleted.
    std::wstring errors = m_logPath.empty() ? std::wstring() : LogErrors(m_logPath);
    if (m_temporaryLog && !m_logPath.empty())
        DeleteFileW(m_logPath.c_str());
    HWND finish = pageWindow(TPage::Finish);
    std::wstring message;
    // Success fills the progress bar and shows the finish text, with the restart note added for
    // Restart.
    if (code == SetupExit::Installed || code == SetupExit::Restart) {
        SendDlgItemMessageW(pageWindow(TPage::Progress), IDC_PROGRESS_BAR, PBM_SETPOS, 1000, 0);
        message = WindowsLineBreaks(m_info.Setting("FinishText"));
        if (code == SetupExit::Restart)
            message += L"\r\n\r\n" + text(TPageText::FinishRestart);
    } else if (code == SetupExit::Cancelled) {
        message = text(TPageText::CancelledText);
    } else {
        message = text(TPageText::FailedText);
        // A failure always shows a detail: the logged errors, or "?" when the log held none.
        if (errors.empty())
            errors = L"?";
        SetDlgItemTextW(finish, IDC_FINISH_DETAIL, errors.c_str());
        ShowWindow(GetDlgItem(finish, IDC_FINISH_DETAIL), SW_SHOW);
    }
    SetDlgItemTextW(finish, IDC_FINISH_TEXT, message.c_str());
    // Finish is always the last entry of m_order.
    showPage(m_order.size() - 1);
}

// Answers the worker's question whether to replace a newer file, and the answer becomes the
// message result. Once a cancel is under way, the answer is IDNO without asking. Cancel in the box
// starts the cancel and is returned as IDCANCEL.
LRESULT TSetupWizard::askReplace(const std::wstring& path) {
    if (!m_observer || m_observer->Cancelling())
        return IDNO;
    const int answer =
        ask(FillText(PageText(TPageText::ReplaceNewer, m_chinese), {{L"file", path}}),
            MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDCANCEL)
        stopping();
    return answer;
}

// OK opens a file dialog in the missing file's folder with its name already filled in. `chosen` is
// set only when a file is picked, so for Cancel it is left as it was.
void TSetupWizard::askVolume(const std::wstring& missing, std::wstring& chosen) {
    if (ask(FillText(PageText(TPageText::VolumeMissing, m_chinese), {{L"file", missing}}),
            MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    const std::size_t slash = missing.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? missing : missing.substr(slash + 1);
    const std::wstring folder = ParentFolder(missing);
    // Filter pairs, each part ended by a NUL, the list by a second one.
    std::wstring filter = std::wstring(PageText(TPageText::VolumeFilter, m_chinese)) + L" (" +
                          name + L")" + L'\0' + name + L'\0' +
                          PageText(TPageText::AllFiles, m_chinese) + L" (*.*)" + L'\0' + L"*.*" +
                          L'\0';
    // 32768 characters leaves room for a long path. The buffer starts with the expected file name,
    // cut to fit, and stays NUL-terminated.
    std::vector<wchar_t> file(32768, L'\0');
    name.copy(file.data(), std::min(name.size(), file.size() - 1));
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = m_frame;
    open.lpstrFilter = filter.c_str();
    open.lpstrFile = file.data();
    open.nMaxFile = DWORD(file.size());
    open.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    open.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&open))
        chosen = file.data();
}

// SelectDBPath: the folder of a database's files; cancelled, the server's default folders.
void TSetupWizard::askDatabaseFolder(const std::wstring& database, std::wstring& chosen) {
    const std::wstring title =
        FillText(PageText(TPageText::DatabaseFolderTitle, m_chinese), {{L"name", database}});
    BROWSEINFOW info{};
    info.hwndOwner = m_frame;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (!list)
        return;
    wchar_t path[MAX_PATH] = {};
    // `chosen` is left as it was when the choice has no file system path, the same as when the
    // dialog is cancelled.
    if (SHGetPathFromIDListW(list, path))
        chosen = path;
    CoTaskMemFree(list);
}

INT_PTR TSetupWizard::frame(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_NEXT:
            next();
            return TRUE;
        case IDC_BACK:
            back();
            return TRUE;
        case IDCANCEL:
            cancel();
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        cancel();
        return TRUE;
    case WM_PAINT: {
        // The header band in the window colour, down to its line.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_frame, &ps);
        RECT line{}, client{};
        GetWindowRect(GetDlgItem(m_frame, IDC_HEADER_LINE), &line);
        MapWindowPoints(nullptr, m_frame, reinterpret_cast<POINT*>(&line), 2);
        GetClientRect(m_frame, &client);
        // The band runs from the top of the client area down to the top of the header line.
        RECT band{0, 0, client.right, line.top};
        FillRect(dc, &band, GetSysColorBrush(COLOR_WINDOW));
        EndPaint(m_frame, &ps);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        // Only the header's static controls get the window colour, to blend into the painted band.
        // All others keep the dialog's default colours.
        if (id != IDC_HEADER_TITLE && id != IDC_HEADER_TEXT && id != IDC_HEADER_ICON)
            return FALSE;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
    }
    // Returning FALSE lets the default handling run, and the posted relayout comes after it.
    case WM_DPICHANGED:
        PostMessageW(m_frame, WM_SETUP_RELAYOUT, 0, 0);
        return FALSE;
    case WM_SETUP_RELAYOUT:
        layout();
        return TRUE;
    case WM_SETUP_PACKAGES:
        updateRequired();
        return TRUE;
    case WM_SETUP_PROGRESS:
        if (m_observer)
            SendDlgItemMessageW(pageWindow(TPage::Progress), IDC_PROGRESS_BAR, PBM_SETPOS,
                                WPARAM(m_observer->Permille()), 0);
        return TRUE;
    case WM_SETUP_STEP:
        if (m_observer) {
            if (!m_observer->Cancelling())
                setText(TPage::Progress, IDC_PROGRESS_STATUS, text(TPageText::ProgressInstalling));
            setText(TPage::Progress, IDC_PROGRESS_ITEM, m_observer->CurrentItem());
        }
        return TRUE;
    case WM_SETUP_REPLACE:
        // The value stored in DWLP_MSGRESULT is what the sender receives. lParam points to the
        // file's path.
        SetWindowLongPtrW(m_frame, DWLP_MSGRESULT,
                          askReplace(*reinterpret_cast<const std::wstring*>(lParam)));
        return TRUE;
    case WM_SETUP_VOLUME:
        // lParam points to the missing file, and wParam to the string that receives the chosen
        // one.
        askVolume(*reinterpret_cast<const std::wstring*>(lParam),
                  *reinterpret_cast<std::wstring*>(wParam));
        SetWindowLongPtrW(m_frame, DWLP_MSGRESULT, 0);
        return TRUE;
    case WM_SETUP_DBFOLDER:
        // lParam points to the database name, and wParam to the string that receives the folder.
        askDatabaseFolder(*reinterpret_cast<const std::wstring*>(lParam),
                          *reinterpret_cast<std::wstring*>(wParam));
        SetWindowLongPtrW(m_frame, DWLP_MSGRESULT, 0);
        return TRUE;
    case WM_SETUP_DONE:
        // Not while the user is asked whether to cancel: the answer comes first.
        if (m_asking)
            m_deferredDone = int(wParam);
        else
            installDone(int(wParam));
        return TRUE;
    case WM_DESTROY:
        // Removes the marker property while the window still exists.
        RemovePropW(m_frame, WizardProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR TSetupWizard::page(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // Either radio button works out Next's state again.
        if ((id == IDC_LICENCE_ACCEPT || id == IDC_LICENCE_DECLINE) && code == BN_CLICKED) {
            updateButtons();
            return TRUE;
        }
        if (id == IDC_FOLDER_EDIT && code == EN_CHANGE) {
            updateSpace();
            return TRUE;
        }
        if (id == IDC_FOLDER_BROWSE && code == BN_CLICKED) {
            browse();
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (m_tree && header->idFrom == IDC_PACKAGES_TREE && header->code == NM_CUSTOMDRAW) {
            // A dialog procedure must return the custom draw result through DWLP_MSGRESULT.
            SetWindowLongPtrW(window, DWLP_MSGRESULT,
                              m_tree->CustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(lParam)));
            return TRUE;
        }
        // The tree stays open: every package in sight.
        if (header->idFrom == IDC_PACKAGES_TREE && header->code == TVN_ITEMEXPANDINGW &&
            reinterpret_cast<NMTREEVIEWW*>(lParam)->action == TVE_COLLAPSE) {
            // TRUE as the notification's result refuses the collapse.
            SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace

// Reads the setup before any window exists. A read failure is reported both on stderr and in a
// message box, and the setup ends with Failed.
int RunSetupWizard(const TSetupOptions& options, const std::wstring& setupPath) {
    const bool chinese = UiChinese();
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    std::unique_ptr<TSetupInfo> info;
    try {
        info = std::make_unique<TSetupInfo>(setupPath, chinese);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        const std::wstring message =
            FillText(PageText(TPageText::CannotRead, chinese), {{L"error", FromUtf8(e.what())}});
        MessageBoxW(nullptr, message.c_str(), PageText(TPageText::SetupCaption, chinese),
                    MB_OK | MB_ICONERROR);
        return SetupExit::Failed;
    }
    // The folder dialog needs OLE on this thread.
    const HRESULT ole = OleInitialize(nullptr);
    int code = SetupExit::Failed;
    {
        // The wizard is destroyed at the end of this block, joining any install thread. That
        // happens before OLE is uninitialized and before `info`, which the wizard refers to, is
        // destroyed.
        TSetupWizard wizard(*info, options, setupPath, chinese);
        code = wizard.Run();
    }
    // OleUninitialize only balances an OleInitialize that succeeded.
    if (SUCCEEDED(ole))
        OleUninitialize();
    return code;
}
