#include "guiservices.h"

namespace {

GuiServices*& installed() {
    static GuiServices* services = nullptr;
    return services;
}

} // namespace

GuiServices& GuiServices::current() {
    // Without an installed object (a test without a GUI module) the hooks are kept here.
    static GuiServices fallback;
    GuiServices* services = installed();
    return services ? *services : fallback;
}

GuiServices::Install::Install(GuiServices& services) : m_previous(installed()) {
    installed() = &services;
}

GuiServices::Install::~Install() {
    installed() = m_previous;
}
