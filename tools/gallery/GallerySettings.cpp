// The settings window in its main states, in Chinese and in English. Nothing
// here talks to a keyboard or a server: the firmware document is handed in as
// a finished reply and the transfer's reports are played to the window.

#include "Gallery.h"

#include "IAPFirmwareWindow.h"
#include "OnlineUpdate.h"
#include "SignalObject.h"
#include "SystemConfig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QNetworkReply>
#include <QTimer>

#include <cstring>

namespace {

// A finished HTTP 200 reply carrying `body`.
class DocumentReply : public QNetworkReply
{
public:
    explicit DocumentReply(const QByteArray &body)
        : m_body(body)
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        open(QIODevice::ReadOnly);
        setFinished(true);
    }
    void abort() override {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_body.size()) - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

void setSetting(const QString &key, const QString &value)
{
    SystemConfig config;
    config.setValue(key, value);
}

void scenes(SignalObject *hub, OnlineUpdate *online)
{
    using gallery::save;
    // A server that is set but never asked.
    setSetting(QStringLiteral("Kestrov/updateServer"), QStringLiteral("http://127.0.0.1:9/"));
    {
        IAPFirmwareWindow window(nullptr, QStringLiteral("1.0.5"), IAPFirmwareWindow::FromNewFirmware,
                                 nullptr, hub, online);
        save(&window, QStringLiteral("settings_update_available"));
        // 1280 x 720 with a 30 px panel: the rows scroll below the band.
        window.fitToScreen(QRect(0, 0, 1280, 690));
        save(&window, QStringLiteral("settings_small_screen"));
        window.fitToScreen(QRect(0, 0, 1920, 1040));

        window.setOpenFileDialog([](QWidget *, const QString &, const QString &, const QString &) {
            return QStringLiteral("/home/user/Downloads/kb-firmware-1.0.6.bin");
        });
        window.findChild<QAbstractButton *>(QStringLiteral("chooseBtn"))->click();
        window.onNotifyProgress(47);
        save(&window, QStringLiteral("settings_flashing"));

        window.onNotifyMessage(QString::fromLatin1(firmwareOutcomeText(FirmwareOutcome::WriteFailed)));
        window.onNotifyOutcome(FirmwareOutcome::WriteFailed);
        save(&window, QStringLiteral("settings_failed"));
    }
    setSetting(QStringLiteral("Kestrov/updateServer"), QString());
    IAPFirmwareWindow window(nullptr, QString(), IAPFirmwareWindow::FromBootloader, nullptr, hub, online);
    save(&window, QStringLiteral("settings_no_server"));

    // The factory-reset question, answered No.
    QTimer::singleShot(100, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            save(box, QStringLiteral("settings_reset_question"));
            box->button(QMessageBox::No)->click();
        }
    });
    window.findChild<QAbstractButton *>(QStringLiteral("resetBtn"))->click();
}

} // namespace

void gallerySettings()
{
    setSetting(QStringLiteral("Kestrov/softwareVersion"), QStringLiteral("1.1.1.21"));
    SignalObject hub;
    OnlineUpdate online;
    DocumentReply reply(
        R"({"version":"1.0.6","fileName":"kb-1.0.6.bin","md5":"00","log":"Faster scanning"})");
    online.ReceiveLastBinVersion(&reply);
    scenes(&hub, &online);
}

static const gallery::Scene s_settingsScene("settings", gallerySettings);
