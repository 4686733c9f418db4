/*
 * Shows one alarm's details as labelled rows of a form: subscriber, names, path, hex code, event
 * text, description, subsystem and sector. Below them come a row of buttons that open the
 * subscriber's other windows, then the buttons that act on the alarm or end the dialog. Remove and
 * Service set outcome_ and accept; any other way of closing leaves the initial kServiceKeep. Each
 * label gets an object name in addField, and fieldText uses that name to read the label back.
 */
#include "processing/ui/al_desc.h"

#include "database/text_edge.h"
#include "processing/event_def.h"
#include "processing/event_table.h"
#include "shell/alarm_lines.h"
#include "shell/alarm_service.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace k4 {

namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// With kHexSubscriber the number prints as its 16 bits in four hex digits, so -1 gives "FFFF";
// otherwise it prints as four decimal digits, so 42 gives "0042". Eight bytes hold even "-32768"
// and its terminator.
std::string subscriberText(const AlarmRecord& alarm) {
    char text[8];
    if (alarm.flags & AlarmRecord::kHexSubscriber)
        std::snprintf(text, sizeof text, "%4.4X", static_cast<unsigned>(static_cast<uint16_t>(alarm.subscriber)));
    else
        std::snprintf(text, sizeof text, "%4.4d", static_cast<int>(alarm.subscriber));
    return text;
}

} // namespace

TAlDesc::TAlDesc(const AlarmRecord& alarm, const EventTable* events, const AlarmSubscriberInfo& info,
                 QWidget* parent, const AlarmDescriptionActions* forwarding)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint), outcome_(kServiceKeep) {
    setObjectName("AlDesc");
    setWindowTitle(QStringLiteral("Opis alarmu"));
    form_ = new QFormLayout;

    char code[8];
    // Three hex digits, so code 0x1E0 shows as "1E0".
    std::snprintf(code, sizeof code, "%3.3X", static_cast<unsigned>(alarm.code()));
    const EventDef* def = events ? events->findEvent(alarm.code()) : nullptr;
    std::string subsystem;
    // 255 means no subsystem and leaves the row empty. A value of 90 or more prints as it stands,
    // with the warning appended, so 92 becomes "92 OSTATNI MELDUNEK!". Any other value gets two
    // digits followed by info.subsystemText, so 3 becomes "03" plus that text.
    if (alarm.subsystem >= 90 && alarm.subsystem != 255) {
        char text[48];
        std::snprintf(text, sizeof text, "%2.2d %s", static_cast<int>(alarm.subsystem), "OSTATNI MELDUNEK!");
        subsystem = text;
    } else if (alarm.subsystem != 255) {
        char text[8];
        std::snprintf(text, sizeof text, "%2.2d", static_cast<int>(alarm.subsystem));
        subsystem = text + info.subsystemText;
    }

    addField("SubscriberLbl", QStringLiteral("Abonent"), q(subscriberText(alarm)));
    addField("NameLbl", QStringLiteral("Nazwa"), q(info.name));
    addField("AddressLbl", QStringLiteral("Adres"), q(info.address));
    addField("PhonesLbl", QStringLiteral("Telefony"), q(info.phones));
    addField("ContactsLbl", QStringLiteral("Kontakt"), q(info.contacts));
    addField("PasswordLbl", QString::fromUtf8("Hasło"), q(info.password));
    addField("PathLbl", QStringLiteral("Tor"), q(info.pathText));
    addField("CodeLbl", QStringLiteral("Kod"), QString::fromLatin1(code));
    // Empty when there is no event table or the code has no definition; the stored Mazovia text is
    // converted to UTF-8.
    addField("ShortLbl", QStringLiteral("Zdarzenie"), def ? q(Utf8FromMazovia(def->shortText())) : QString());
    addField("DescriptionLbl", QStringLiteral("Opis"), q(Utf8FromMazovia(alarmDescriptionText(alarm, events))));
    addField("SubsystemLbl", QStringLiteral("Podsystem"), q(subsystem));
    addField("SectorLbl", QStringLiteral("Sektor"), q(info.sectorText));

    auto* remove = new QPushButton(QString::fromUtf8("&Usuń"), this);
    remove->setObjectName("RemoveBtn");
    auto* service = new QPushButton(QString::fromUtf8("O&bsługa"), this);
    service->setObjectName("ServiceBtn");
    service->setDefault(true);
    // outcome_ is set before accept so the caller can read it after the dialog returns.
    connect(remove, &QPushButton::clicked, this, [this] {
        outcome_ = kServiceRemove;
        accept();
    });
    connect(service, &QPushButton::clicked, this, [this] {
        outcome_ = kServiceOpen;
        accept();
    });
    // The subscriber's windows in a row of their own, above what ends the
    // dialog: the operator reads them before deciding.
    auto* related = new QHBoxLayout;
    // The related row exists only with forwarding, and each button only when its callback is set.
    if (forwarding) {
        const AlarmDescriptionActions::Related& r = forwarding->related;
        struct Window {
            const char* caption;
            const char* name;
            // A reference into forwarding->related; the click handler copies the function through
            // its init-capture, so the button does not depend on this local array.
            const std::function<void(QWidget*)>& open;
        };
        const Window windows[] = {
            {"Pod&system", "SubsystemsBtn", r.subsystems}, {"&Opis", "DescriptionBtn", r.description},
            {"Po&wiadom.", "PersonsBtn", r.persons},       {"&Testy", "TestsBtn", r.tests},
            {"W&ył/Zał", "ArmingBtn", r.arming},           {"&Historia", "HistoryBtn", r.history},
        };
        related->addStretch();
        for (const Window& w : windows) {
            if (!w.open) continue;
            auto* b = new QPushButton(QString::fromUtf8(w.caption), this);
            b->setObjectName(QString::fromLatin1(w.name));
            // Keeps Enter on Service, the default button, even when one of these buttons has
            // focus.
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, show = w.open] { show(this); });
            related->addWidget(b);
        }
        related->addStretch();
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (forwarding && forwarding->sendOrder) {
        auto* b = new QPushButton(QString::fromUtf8("Wysł. &rozkazu"), this);
        b->setObjectName("SendOrderBtn");
        const auto send = forwarding->sendOrder;
        connect(b, &QPushButton::clicked, this, [this, send] { send(this); });
        buttons->addWidget(b);
    }
    if (forwarding) {
        // Each non-empty caption gets a button, and button i calls forwardNow with i + 2: the
        // first passes 2, the second 3. The handler checks forwardNow itself, because a caption
        // may be set without a callback.
        for (int i = 0; i < 2; ++i) {
            if (forwarding->captions[static_cast<size_t>(i)].empty()) continue;
            auto* b = new QPushButton(QString::fromStdString(forwarding->captions[static_cast<size_t>(i)]), this);
            b->setObjectName(i == 0 ? "Forward1Btn" : "Forward2Btn");
            const auto forward = forwarding->forwardNow;
            connect(b, &QPushButton::clicked, this, [forward, i] {
                if (forward) forward(i + 2);
            });
            buttons->addWidget(b);
        }
        if (forwarding->firePending) {
            auto* b = new QPushButton(QString::fromUtf8("Fałszywy alarm"), this);
            b->setObjectName("FalseAlarmBtn");
            const auto falseAlarm = forwarding->falseAlarm;
            // The button hides itself after the first click, so the false-alarm call runs at most
            // once from it.
            connect(b, &QPushButton::clicked, this, [b, falseAlarm] {
                if (falseAlarm) falseAlarm();
                b->hide();
            });
            buttons->addWidget(b);
        }
    }
    buttons->addWidget(remove);
    buttons->addWidget(service);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addLayout(related);
    layout->addLayout(buttons);
    resize(520, 360);
}

// Plain-text format shows names and addresses literally even when they contain markup characters.
QLabel* TAlDesc::addField(const char* name, const QString& caption, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    form_->addRow(caption, label);
    return label;
}

// Returns an empty string when no label has that object name.
QString TAlDesc::fieldText(const char* name) const {
    auto* label = findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace k4
