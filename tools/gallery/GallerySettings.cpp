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
#include <QDir>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>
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

void scenes(const QString &lang, SignalObject *hub, OnlineUpdate *online)
{
    using gallery::save;
    setSetting(QStringLiteral("Kestrov/language"),
               lang == QLatin1String("zh") ? QStringLiteral("Chinese") : QStringLiteral("English"));
    // A server that is set but never asked.
    setSetting(QStringLiteral("Kestrov/updateServer"), QStringLiteral("http://127.0.0.1:9/"));
    {
        IAPFirmwareWindow window(nullptr, QStringLiteral("1.0.5"), IAPFirmwareWindow::FromNewFirmware,
                                 nullptr, hub, online);
        save(&window, QStringLiteral("settings_update_available_%1").arg(lang));

        window.setOpenFileDialog([](QWidget *, const QString &, const QString &, const QString &) {
            return QStringLiteral("/home/user/Downloads/kb-firmware-1.0.6.bin");
        });
        window.findChild<QAbstractButton *>(QStringLiteral("chooseBtn"))->click();
        window.onNotifyProgress(47);
        save(&window, QStringLiteral("settings_flashing_%1").arg(lang));

        window.onNotifyMessage(QString::fromLatin1(firmwareOutcomeText(FirmwareOutcome::WriteFailed)));
        window.onNotifyOutcome(FirmwareOutcome::WriteFailed);
        save(&window, QStringLiteral("settings_failed_%1").arg(lang));
    }
    setSetting(QStringLiteral("Kestrov/updateServer"), QString());
    IAPFirmwareWindow window(nullptr, QString(), IAPFirmwareWindow::FromBootloader, nullptr, hub, online);
    save(&window, QStringLiteral("settings_no_server_%1").arg(lang));
}

} // namespace

void gallerySettings()
{
    QTemporaryDir work;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(work.path());
    setSetting(QStringLiteral("Kestrov/softwareVersion"), QStringLiteral("1.1.1.21"));

    SignalObject hub;
    OnlineUpdate online;
    DocumentReply reply(
        R"({"version":"1.0.6","fileName":"kb-1.0.6.bin","md5":"00","log":"Faster scanning"})");
    online.ReceiveLastBinVersion(&reply);

    // The texts of the firmware transfer are English at their source.
    for (const QString &lang : {QStringLiteral("zh"), QStringLiteral("en")}) {
        QTranslator translator;
        const QString file =
            lang == QLatin1String("zh") ? QStringLiteral("zh_CN.qm") : QStringLiteral("en_US.qm");
        if (!translator.load(QStringLiteral(TANDRY_LANG_DIR "/") + file))
            std::fprintf(stderr, "gallery: no translation %s\n", qPrintable(file));
        QApplication::installTranslator(&translator);
        scenes(lang, &hub, &online);
        QApplication::removeTranslator(&translator);
    }
    QDir::setCurrent(oldCurrent);
}

static const gallery::Scene s_scene("settings", gallerySettings);
