// The look: master and clients, restyling, translation by class and object name.

#include "gui/uiclient.h"
#include "gui/uilook.h"
#include "gui/uimaster.h"
#include "project/setupdata.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a W under parent with the given object name, which the look's keys match on, and sets
// its starting UTF-8 text. A group box takes the text as its title. Combo boxes, tab widgets and
// line edits get no text, since they have no setText. Every other type gets setText. The branches
// use if constexpr so that setText is never compiled for types that lack it.
template <class W> W* named(QWidget* parent, const char* name, const char* text = "") {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_same_v<W, QGroupBox>)
        w->setTitle(QString::fromUtf8(text));
    else if constexpr (!std::is_same_v<W, QComboBox> && !std::is_same_v<W, QTabWidget> &&
                       !std::is_same_v<W, QLineEdit>)
        w->setText(QString::fromUtf8(text));
    return w;
}

} // namespace

// A frame: its controls are translated under its own class name.
class TFrameLook : public QWidget {
    Q_OBJECT
public:
    // The frame's label uses the object name Label1, the same as the form's label. This lets the
    // tests show that the frame's label is looked up under TFrameLook and not under the form's
    // class.
    explicit TFrameLook(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("FrameLook1"));
        label = named<QLabel>(this, "Label1", "框架标签");
    }
    QLabel* label;
};

// A form with one control of every translated kind.
class TfmLookTest : public QDialog, public TUIShowHandler {
    Q_OBJECT
public:
    // Builds one widget of each kind the look translates, each with an object name and a Chinese
    // starting text. The radio button sits inside the group box, and the tab page arrives through
    // addTab. The menu item is named after addAction creates it. unnamedAction has no object name.
    // Only the widgets in the list below go into the layout; the rest are held by parentage alone.
    explicit TfmLookTest(QWidget* parent = nullptr) : QDialog(parent) {
        setWindowTitle(QString::fromUtf8("窗体"));
        auto* layout = new QVBoxLayout(this);
        label = named<QLabel>(this, "Label1", "标签");
        check = named<QCheckBox>(this, "CheckBox1", "复选");
        group = named<QGroupBox>(this, "GroupBox1", "分组");
        radio = named<QRadioButton>(group, "RadioButton1", "单选");
        button = named<QPushButton>(this, "Button1", "按钮");
        tool = named<QToolButton>(this, "ToolButton1", "工具");
        combo = named<QComboBox>(this, "Combo1");
        combo->addItems({QString::fromUtf8("甲"), QString::fromUtf8("乙")});
        // Index 1 is selected so the tests can check that replacing the items from a translation
        // keeps the current index.
        combo->setCurrentIndex(1);
        tabs = named<QTabWidget>(this, "Pages");
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet1"));
        tabs->addTab(page, QString::fromUtf8("页一"));
        action = new QAction(QString::fromUtf8("动作"), this);
        action->setObjectName(QStringLiteral("actGo"));
        unnamedAction = new QAction(QString::fromUtf8("无名"), this);
        menu = new QMenu(QString::fromUtf8("菜单"), this);
        menu->setObjectName(QStringLiteral("miMenu"));
        item = menu->addAction(QString::fromUtf8("菜单项"));
        item->setObjectName(QStringLiteral("miItem"));
        edit = named<QLineEdit>(this, "Edit1");
        frame = new TFrameLook(this);
        for (QWidget* w : std::initializer_list<QWidget*>{label, check, group, button, tool, combo,
                                                          tabs, edit, frame})
            layout->addWidget(w);
    }
    // The tests read showCount to see how often the look was applied to this form. It is 1 after a
    // client attaches, plus one for each later change that gets applied.
    void FormShow() override { ++showCount; }

    QLabel* label;
    QCheckBox* check;
    QGroupBox* group;
    QRadioButton* radio;
    QPushButton* button;
    QToolButton* tool;
    QComboBox* combo;
    QTabWidget* tabs;
    QAction* action;
    QAction* unnamedAction;
    QMenu* menu;
    QAction* item;
    QLineEdit* edit;
    TFrameLook* frame;
    int showCount = 0;
};

// A base form that binds its client in its constructor, and a derived form.
class TfmLookBase : public QDialog {
    Q_OBJECT
public:
    // Attaches a client to the default master while the object is still only a TfmLookBase.
    // deferredClientUsesTheFinalClassName shows that the client waits until polish, so the keys
    // use the final class name.
    explicit TfmLookBase(QWidget* parent = nullptr) : QDialog(parent) {
        label = named<QLabel>(this, "Label1", "基类");
        TUIClient::attach(this, TUIMaster::defaultMaster());
    }
    QLabel* label;
};

// Adds nothing but its class name, which the translation keys must pick up.
class TfmLookDerived : public TfmLookBase {
    Q_OBJECT
public:
    using TfmLookBase::TfmLookBase;
};

class TestLook : public QObject {
    Q_OBJECT

private:
    // Holds every language file written by writeLanguage for as long as the TestLook object lives,
    // so files from earlier test functions stay on disk.
    QTemporaryDir m_dir;
    // Writes a language file in the shipped layout and returns its path, or a default-constructed
    // QString if the file cannot be opened. The layout is a UTF-8 byte order mark, then five
    // bracketed header lines, then the entries, all joined by CR LF with no line end after the
    // last. The header holds the display name (taken from the file name), font name, charset, size
    // and language id.
    QString writeLanguage(const QString& name, const QStringList& entries, int fontSize = 9) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        QStringList lines{
            QStringLiteral("[DisplayName]=") + name, QStringLiteral("[FontName]=DejaVu Sans"),
            QStringLiteral("[FontCharset]=134"), QStringLiteral("[FontSize]=%1").arg(fontSize),
            QStringLiteral("[LanguageID]=2052")};
        lines += entries;
        f.write("\xEF\xBB\xBF");
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        return path;
    }

private slots:
    // Every translated kind of control gets its own key here. The Combo1 entry separates its items
    // with #13#10.
    void translatesEveryKindByClassAndObjectName() {
        TSetupData data;
        TUIMaster master;
        master.setSetupData(&data);
        data.LoadDictionary(writeLanguage(
            QStringLiteral("all.txt"),
            {QStringLiteral("TfmLookTest=Form"), QStringLiteral("TfmLookTest.Label1=Label"),
             QStringLiteral("TfmLookTest.CheckBox1=Check"),
             QStringLiteral("TfmLookTest.GroupBox1=Group"),
             QStringLiteral("TfmLookTest.RadioButton1=Radio"),
             QStringLiteral("TfmLookTest.Button1=Button"),
             QStringLiteral("TfmLookTest.ToolButton1=Tool"),
             QStringLiteral("TfmLookTest.Combo1=A#13#10B#13#10C"),
             QStringLiteral("TfmLookTest.TabSheet1=Page"), QStringLiteral("TfmLookTest.actGo=Go"),
             QStringLiteral("TfmLookTest.miMenu=Menu"), QStringLiteral("TfmLookTest.miItem=Item"),
             QStringLiteral("TFrameLook.Label1=Frame label"),
             QStringLiteral("TfmLookTest.UIClient1=never")}));
        TfmLookTest form;
        // The frame gets its own client, attached before the form's client, so the frame's
        // controls are translated under TFrameLook. The test expects the form's new client to be
        // named UIClient1.
        auto* frameClient = new TUIClient(form.frame);
        frameClient->setMaster(&master);
        auto* client = new TUIClient(&form);
        QCOMPARE(client->objectName(), QStringLiteral("UIClient1"));
        client->setMaster(&master);

        QCOMPARE(form.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(form.label->text(), QStringLiteral("Label"));
        QCOMPARE(form.check->text(), QStringLiteral("Check"));
        QCOMPARE(form.group->title(), QStringLiteral("Group"));
        QCOMPARE(form.radio->text(), QStringLiteral("Radio"));
        QCOMPARE(form.button->text(), QStringLiteral("Button"));
        QCOMPARE(form.tool->text(), QStringLiteral("Tool"));
        // The #13#10 separators became three items, A, B and C, and the current index 1 set
        // earlier survives the replacement.
        QCOMPARE(form.combo->count(), 3);
        QCOMPARE(form.combo->itemText(2), QStringLiteral("C"));
        QCOMPARE(form.combo->currentIndex(), 1);
        QCOMPARE(form.tabs->tabText(0), QStringLiteral("Page"));
        QCOMPARE(form.action->text(), QStringLiteral("Go"));
        // The action without an object name keeps its starting text.
        QCOMPARE(form.unnamedAction->text(), QString::fromUtf8("无名"));
        QCOMPARE(form.menu->title(), QStringLiteral("Menu"));
        QCOMPARE(form.item->text(), QStringLiteral("Item"));
        // The frame's label has its own key; the form's key of the same name does not reach it.
        QCOMPARE(form.frame->label->text(), QStringLiteral("Frame label"));
        // Attaching applied the look to the form once, and the master holds two clients, the
        // frame's and the form's.
        QCOMPARE(form.showCount, 1);
        QCOMPARE(master.clients().size(), 2);
    }

    // Keys that are missing from a newly loaded dictionary leave controls as they are; the
    // starting text is not restored.
    void missingKeysKeepTheCurrentText() {
        TSetupData data;
        TUIMaster master;
        master.setSetupData(&data);
        data.LoadDictionary(writeLanguage(QStringLiteral("first.txt"),
                                          {QStringLiteral("TfmLookTest.Label1=First"),
                                           QStringLiteral("TfmLookTest.Button1=One")}));
        TfmLookTest form;
        auto* client = new TUIClient(&form);
        client->setMaster(&master);
        QCOMPARE(form.label->text(), QStringLiteral("First"));
        QCOMPARE(form.check->text(), QString::fromUtf8("复选"));

        // The second file lacks Label1: the first file's text stays.
        data.LoadDictionary(writeLanguage(QStringLiteral("second.txt"),
                                          {QStringLiteral("TfmLookTest.Button1=Two")}));
        QCOMPARE(form.label->text(), QStringLiteral("First"));
        QCOMPARE(form.button->text(), QStringLiteral("Two"));
        // Loading the second dictionary applied the look to the open form again, raising showCount
        // from 1 to 2.
        QCOMPARE(form.showCount, 2);
    }

    void fontFollowsTheLanguageFileInEveryOpenForm() {
        TSetupData data;
        TUIMaster master;
        master.setSetupData(&data);
        TfmLookTest first;
        TfmLookTest second;
        (new TUIClient(&first))->setMaster(&master);
        (new TUIClient(&second))->setMaster(&master);
        QCOMPARE(first.font().pointSize(), 9);
        // Loading a dictionary with font size 12 and no entries still changes the master's font
        // family and size. The change reaches every attached form and its child widgets.
        data.LoadDictionary(writeLanguage(QStringLiteral("big.txt"), {}, 12));
        QCOMPARE(master.font().pointSize(), 12);
        QCOMPARE(master.font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(first.font().pointSize(), 12);
        QCOMPARE(second.font().pointSize(), 12);
        QCOMPARE(second.label->font().pointSize(), 12);
    }

    void colourIsAppliedOnlyWhenChanged() {
        TUIMaster master;
        TfmLookTest form;
        (new TUIClient(&form))->setMaster(&master);
        QCOMPARE(form.showCount, 1);
        // Setting the colour to its current value must not apply the look again, so showCount
        // stays 1. A new colour applies the look once and sets the form's Window palette role.
        master.setColor(master.color());
        QCOMPARE(form.showCount, 1);
        master.setColor(QColor(10, 20, 30));
        QCOMPARE(form.showCount, 2);
        QCOMPARE(form.palette().color(QPalette::Window), QColor(10, 20, 30));
    }

    void onLoadedFiresForTheOwner() {
        TUIMaster master;
        TfmLookTest form;
        QSignalSpy spy(&master, &TUIMaster::OnLoaded);
        auto* client = new TUIClient(&form);
        client->setMaster(&master);
        // OnLoaded carries the client's owner widget. It fires once on attach and again on each
        // applyAll, here with a single client.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<QWidget*>(), &form);
        master.applyAll();
        QCOMPARE(spy.size(), 2);
    }

    void deferredClientUsesTheFinalClassName() {
        TSetupData data;
        TUIMaster master;
        master.setSetupData(&data);
        TUIMaster::setDefaultMaster(&master);
        data.LoadDictionary(writeLanguage(QStringLiteral("derived.txt"),
                                          {QStringLiteral("TfmLookBase.Label1=Base"),
                                           QStringLiteral("TfmLookDerived.Label1=Derived")}));
        TfmLookDerived form;
        // Nothing happens before the form is polished.
        QCOMPARE(form.label->text(), QString::fromUtf8("基类"));
        // Until the form is polished, the client reports isLoading and has applied nothing.
        // ensurePolished runs the deferred apply when the object is already a TfmLookDerived, so
        // TfmLookDerived.Label1 wins over TfmLookBase.Label1.
        QVERIFY(TUIClient::clientOf(&form)->isLoading());
        form.ensurePolished();
        QCOMPARE(form.label->text(), QStringLiteral("Derived"));
        QVERIFY(!TUIClient::clientOf(&form)->isLoading());
        // The default master is set through a static setter, so it is reset here before the local
        // master goes out of scope.
        TUIMaster::setDefaultMaster(nullptr);
    }

    // Deleting a form removes its client from the master's list. Deleting the master clears the
    // master of each remaining client and clears the default master, after which apply() on a
    // client does nothing.
    void clientsAndMasterLetGoOfEachOther() {
        auto* master = new TUIMaster;
        TUIMaster::setDefaultMaster(master);
        auto* form = new TfmLookTest;
        auto* client = new TUIClient(form);
        client->setMaster(master);
        auto* other = new TfmLookTest;
        auto* otherClient = new TUIClient(other);
        otherClient->setMaster(master);
        QCOMPARE(master->clients(), (QList<TUIClient*>{client, otherClient}));
        delete form;
        QCOMPARE(master->clients(), QList<TUIClient*>{otherClient});
        delete master;
        QCOMPARE(otherClient->master(), nullptr);
        QCOMPARE(TUIMaster::defaultMaster(), nullptr);
        otherClient->apply(); // no master: nothing happens
        // showCount is still 1 from the attach, which shows that the masterless apply did not
        // reach the form.
        QCOMPARE(other->showCount, 1);
        delete other;
    }

    // A client is registered with one master at a time: setMaster moves it out of the old master's
    // list, and nullptr unregisters it.
    void switchingMastersMovesTheRegistration() {
        TUIMaster a;
        TUIMaster b;
        TfmLookTest form;
        auto* client = new TUIClient(&form);
        client->setMaster(&a);
        client->setMaster(&b);
        QVERIFY(a.clients().isEmpty());
        QCOMPARE(b.clients(), QList<TUIClient*>{client});
        client->setMaster(nullptr);
        QVERIFY(b.clients().isEmpty());
    }

    // The look makes a line edit's Base colour follow its read-only state. It switches to
    // buttonFace while read-only and returns to the earlier colour afterwards. It also gives push
    // buttons a fixed Button colour and turns on hover.
    void readOnlyEditsTakeTheButtonFace() {
        TUIMaster master;
        TfmLookTest form;
        const QColor normal = form.edit->palette().color(QPalette::Base);
        // The test needs the default Base colour to differ from buttonFace, or the switch could
        // not be seen.
        QVERIFY(normal != TUIMaster::buttonFace());
        (new TUIClient(&form))->setMaster(&master);
        QCOMPARE(form.edit->palette().color(QPalette::Base), normal);
        form.edit->setReadOnly(true);
        QCOMPARE(form.edit->palette().color(QPalette::Base), TUIMaster::buttonFace());
        form.edit->setReadOnly(false);
        QCOMPARE(form.edit->palette().color(QPalette::Base), normal);
        QCOMPARE(form.button->palette().color(QPalette::Button), QColor(244, 244, 240));
        QVERIFY(form.button->testAttribute(Qt::WA_Hover));
    }

    // A label that shows a pixmap must keep it when the look is applied.
    void pictureLabelKeepsItsPicture() {
        TUIMaster master;
        QWidget form;
        auto* picture = new QLabel(&form);
        picture->setObjectName(QStringLiteral("imgTitle"));
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        picture->setPixmap(pixmap);
        (new TUIClient(&form))->setMaster(&master);
        QVERIFY(!picture->pixmap().isNull());
    }

    void withoutDocumentTextsStay() {
        TUIMaster master;
        // With no setup data the master still turns #13#10 in a default text into CR LF, and the
        // form keeps its own texts and its two combo items.
        QCOMPARE(master.GetText(QStringLiteral("X"), QStringLiteral("a#13#10b")),
                 QStringLiteral("a\r\nb"));
        TfmLookTest form;
        (new TUIClient(&form))->setMaster(&master);
        QCOMPARE(form.label->text(), QString::fromUtf8("标签"));
        QCOMPARE(form.combo->count(), 2);
    }
};

// QTEST_MAIN creates the QApplication that the widgets in these tests need.
QTEST_MAIN(TestLook)
#include "tst_look.moc"
