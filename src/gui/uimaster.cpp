/*
 * Keeps the shared font, colour and client list, and re-applies every registered client through
 * applyAll whenever the font changes or the colour really changes. Attaching a project document
 * connects its dictionary signal, so each newly loaded dictionary rebuilds the font and re-applies
 * all clients. The constructor wires OnLoaded to the master's own UIMasterLoaded, so every
 * announced owner is restyled and then translated.
 */
#include "uimaster.h"

#include "guiservices.h"
#include "uiclient.h"
#include "uilook.h"

#include "project/dictionary.h"
#include "project/setupdata.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

TUIMaster::TUIMaster(QObject* parent) : QObject(parent), m_color(buttonFace()) {
    setObjectName(QStringLiteral("UIMaster"));
    m_font.setFamily(QString::fromUtf8("宋体"));
    m_font.setPointSize(9);
    connect(this, &TUIMaster::OnLoaded, this, &TUIMaster::UIMasterLoaded);
}

// The global default is cleared only if it still points at this master, then each registered
// client is notified before the list is dropped.
TUIMaster::~TUIMaster() {
    if (GuiServices::current().uiMaster == this)
        GuiServices::current().uiMaster = nullptr;
    for (TUIClient* client : std::as_const(m_clients))
        client->masterDestroyed();
    m_clients.clear();
}

TUIMaster* TUIMaster::defaultMaster() {
    return GuiServices::current().uiMaster;
}

void TUIMaster::setDefaultMaster(TUIMaster* master) {
    GuiServices::current().uiMaster = master;
}

QColor TUIMaster::buttonFace() {
    // The palette is read only when the application is a QGuiApplication; a core-only process gets
    // a fixed colour instead.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Button);
    return QColor(240, 240, 240);
}

void TUIMaster::setFont(const QFont& font) {
    m_font = font;
    applyAll();
}

void TUIMaster::setColor(const QColor& color) {
    // Setting an equal colour re-applies nothing; setFont has no such check and always re-applies.
    if (color == m_color)
        return;
    m_color = color;
    applyAll();
}

TSetupData* TUIMaster::setupData() const {
    return m_setupData.data();
}

void TUIMaster::setSetupData(TSetupData* data) {
    // The old document's connection is dropped first, so its dictionary can no longer change the
    // font.
    if (m_dictionaryConnection)
        disconnect(m_dictionaryConnection);
    m_setupData = data;
    if (data)
        m_dictionaryConnection =
            connect(data, &TSetupData::OnDictionaryLoaded, this, &TUIMaster::dictionaryLoaded);
}

QString TUIMaster::GetText(const QString& key, const QString& def) const {
    if (m_setupData)
        return m_setupData->GetText(key, def);
    return TDictionary::expandLineBreaks(def);
}

void TUIMaster::applyAll() {
    // A client may unregister (its form closes) while another one is applied.
    const QList<TUIClient*> clients = m_clients;
    for (TUIClient* client : clients)
        if (m_clients.contains(client))
            client->apply();
}

void TUIMaster::UIMasterLoaded(QWidget* owner) {
    if (!owner)
        return;
    UILook::Restyle(owner, *this);
    UILook::Translate(owner, *this);
}

void TUIMaster::dictionaryLoaded() {
    if (!m_setupData)
        return;
    const TDictionary& dictionary = m_setupData->Dictionary();
    QFont font = m_font;
    // An empty font name or a size of 0 or less keeps the master's current family or size.
    if (!dictionary.fontName().isEmpty())
        font.setFamily(dictionary.fontName());
    if (dictionary.fontSize() > 0)
        font.setPointSize(dictionary.fontSize());
    m_fontCharset = dictionary.fontCharset();
    setFont(font);
}

void TUIMaster::registerClient(TUIClient* client) {
    // Registering twice keeps one entry, so applyAll applies a client only once.
    if (!m_clients.contains(client))
        m_clients.append(client);
}

void TUIMaster::unregisterClient(TUIClient* client) {
    m_clients.removeAll(client);
}
