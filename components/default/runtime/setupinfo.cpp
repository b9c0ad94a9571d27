/*
 * Builds the view of a setup that exists before installing, from its first volume. The constructor
 * opens the volumes and the container, creates the planner with a decoder for the container's ANSI
 * code page, and builds the package choice from the parsed folder sizes. It also copies the
 * settings block into a key and value map. The accessors then answer from the planner and that
 * map, expanding macros through the planner.
 */
#include "setupinfo.h"

#include "containerreader.h"
#include "installer.h"
#include "pagetexts.h"
#include "settingsblock.h"
#include "volumereader.h"
#include "wintext.h"

TSetupInfo::TSetupInfo(const std::wstring& setupPath, bool chinese) : m_chinese(chinese) {
    TVolumeReader volumes(ToUtf8(setupPath));
    TContainerReader reader(volumes);
    // The position where the container data starts is taken as the size of the runtime image.
    m_runtimeBytes = volumes.DataStart();
    const UINT codePage = reader.CodePage();
    // The lambda copies the code page, so the planner can still decode texts after the reader and
    // its volumes are gone.
    m_planner =
        std::make_unique<TInstallPlanner>(reader.Header(), [codePage](std::string_view bytes) {
            return DecodeAnsi16(codePage, bytes);
        });
    SetSpecialFolders(*m_planner, setupPath);
    m_packages =
        std::make_unique<TPackageChoice>(*m_planner, ParseFolderSizes(reader.Header().folderList));
    // A block that cannot be read leaves the runtime's own texts in place.
    const std::string& block = reader.Header().componentBlock;
    // Entries stored before a decoding error are dropped as well, so the map is either complete or
    // empty.
    try {
        for (SettingsBlock::Entry& e : SettingsBlock::Decode(
                 reinterpret_cast<const std::uint8_t*>(block.data()), block.size()))
            m_settings.emplace(std::move(e.key), std::move(e.value));
    } catch (const SettingsBlock::Error&) {
        m_settings.clear();
    }
}

const std::string* TSetupInfo::setting(const char* key) const {
    const auto found = m_settings.find(key);
    return found == m_settings.end() ? nullptr : &found->second;
}

std::wstring TSetupInfo::expand(const std::string& utf8) const {
    return Wide(m_planner->Expand(Utf16(FromUtf8(utf8))));
}

std::wstring TSetupInfo::Setting(const char* key) const {
    if (const std::string* value = setting(key))
        return expand(*value);
    const std::string k = key;
    TPageText fallback;
    // Only these three keys have defaults of the runtime. Any other key missing from the settings
    // gives an empty string.
    if (k == "Title")
        fallback = TPageText::DefaultTitle;
    else if (k == "WelcomeText")
        fallback = TPageText::DefaultWelcomeText;
    else if (k == "FinishText")
        fallback = TPageText::DefaultFinishText;
    else
        return {};
    return Wide(m_planner->Expand(Utf16(PageText(fallback, m_chinese))));
}

std::wstring TSetupInfo::ProductName() const {
    return Wide(m_planner->SummaryValue("ProductName"));
}

std::wstring TSetupInfo::DefaultFolder() const {
    return Wide(m_planner->DefaultInstallFolder());
}

bool TSetupInfo::AllowChangeFolder() const {
    const std::string* value = setting("AllowChangeFolder");
    // Only the four listed spellings of false fix the folder. A missing key, an empty value or any
    // other text leaves it changeable.
    return !value ||
           !(*value == "False" || *value == "false" || *value == "FALSE" || *value == "0");
}

bool TSetupInfo::IsUpdate() const {
    const std::u16string value = m_planner->SummaryValue("IsPatch");
    // Any value other than these four spellings counts as not an update.
    return value == u"True" || value == u"true" || value == u"TRUE" || value == u"1";
}
