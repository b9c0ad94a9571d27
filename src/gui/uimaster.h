#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget> // complete for the OnLoaded signal's meta type

class TSetupData;
class TUIClient;

// The look shared by every form and frame: one font, one colour, and the list of registered
// clients (one TUIClient per form or frame). Applying a client gives its owner the font and the
// colour and fires OnLoaded for the owner; the master's own handler (UIMasterLoaded) then
// restyles and translates the owner by its class name and its components' object names.
//
// When a project document is attached, the font follows the language file's "[FontName]" and
// "[FontSize]" each time a dictionary is loaded, and all clients are applied again, so every open
// window changes language at once.
class TUIMaster : public QObject {
    Q_OBJECT

public:
    explicit TUIMaster(QObject* parent = nullptr);
    ~TUIMaster() override;

    // The master that forms bind to when they are created (may be null: forms are then neither
    // styled nor translated): GuiServices::current().uiMaster. The GUI module and tests set it.
    static TUIMaster* defaultMaster();
    static void setDefaultMaster(TUIMaster* master);

    // Setting the font copies it and re-applies all clients.
    const QFont& font() const { return m_font; }
    void setFont(const QFont& font);
    // Kept for the language files' "[FontCharset]"; Qt chooses glyphs by itself.
    int fontCharset() const { return m_fontCharset; }
    void setFontCharset(int charset) { m_fontCharset = charset; }

    // Setting the colour re-applies all clients when it changed.
    const QColor& color() const { return m_color; }
    void setColor(const QColor& color);

    // The document whose dictionary translates the forms (may be null: texts stay as they are).
    TSetupData* setupData() const;
    void setSetupData(TSetupData* data);

    // The dictionary's text of `key`, or `def` (with "#13#10" turned into CR LF) without one.
    QString GetText(const QString& key, const QString& def) const;

    // Registered clients in registration order.
    const QList<TUIClient*>& clients() const { return m_clients; }
    // Applies every registered client in registration order.
    void applyAll();

    // Default colour of forms: the platform's button face.
    static QColor buttonFace();

signals:
    // A form or frame is being set up (sender: the form or frame).
    void OnLoaded(QWidget* owner);

public slots:
    // Restyles the owner's controls, then translates the owner.
    void UIMasterLoaded(QWidget* owner);

private slots:
    void dictionaryLoaded();

private:
    friend class TUIClient;
    void registerClient(TUIClient* client);
    void unregisterClient(TUIClient* client);

    QFont m_font;
    int m_fontCharset = 134;
    QColor m_color;
    QList<TUIClient*> m_clients;
    QPointer<TSetupData> m_setupData;
    QMetaObject::Connection m_dictionaryConnection;
};
