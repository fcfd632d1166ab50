#include "ProfileBinding.h"

#include "KeyboardLog.h"
#include "MacroFile.h"

#include <QStringList>

namespace {

QList<int> intList(const QVariant &value)
{
    QList<int> out;
    for (const QVariant &v : value.toList())
        out.append(v.toInt());
    return out;
}

QList<double> doubleList(const QVariant &value)
{
    QList<double> out;
    for (const QVariant &v : value.toList())
        out.append(v.toDouble());
    return out;
}

QStringList textList(const QVariant &value)
{
    QStringList out;
    for (const QVariant &v : value.toList())
        out.append(v.toString());
    return out;
}

int field(const QVariantMap &member, const char *name) { return member.value(QLatin1String(name)).toInt(); }

ProfileBinding::Problem problemOf(MacroFile::Status status)
{
    switch (status) {
    case MacroFile::Status::Ok: return ProfileBinding::Problem::None;
    case MacroFile::Status::CannotOpen: return ProfileBinding::Problem::MacroCannotOpen;
    case MacroFile::Status::BadHeader: return ProfileBinding::Problem::MacroBadHeader;
    case MacroFile::Status::InvalidName: return ProfileBinding::Problem::MacroInvalidName;
    }
    return ProfileBinding::Problem::MacroCannotOpen;
}

} // namespace

ProfileBinding ProfileBinding::read(const QVariantMap &member, KeyInfo &key)
{
    ProfileBinding b;
    b.m_bindItem = member.value(QStringLiteral("bindItem")).toString();
    const int id = key.firstType;
    const QString &item = b.m_bindItem;
    if (item == QLatin1String("TDKS")) {
        DKSInfo r;
        r.key = id;
        r.bindKey = intList(member.value(QStringLiteral("bindKey")));
        r.triggerValue = textList(member.value(QStringLiteral("triggerValue")));
        r.touchDis = doubleList(member.value(QStringLiteral("touchDis")));
        if (r.touchDis.isEmpty())
            b.m_problem = Problem::NoTravel;
        key.dksInfo = r;
        b.m_type = BindDKS;
    } else if (item == QLatin1String("MPT")) {
        MPTInfo r;
        r.key = id;
        r.bindKey = intList(member.value(QStringLiteral("bindKey")));
        r.triggerValue = intList(member.value(QStringLiteral("triggerValue")));
        qCDebug(lcKeyboard) << "mptinfo666:" << r.triggerValue;
        key.mptInfo = r;
        b.m_type = BindMPT;
    } else if (item == QLatin1String("MT")) {
        key.mtInfo = {id, field(member, "pressType"), field(member, "clickType"), field(member, "delay")};
        b.m_type = BindMT;
    } else if (item == QLatin1String("TGL")) {
        key.tglInfo = {id, field(member, "switchType"), field(member, "delay")};
        b.m_type = BindTGL;
    } else if (item == QLatin1String("END")) {
        key.endInfo = {id, field(member, "switchType")};
        b.m_type = BindEND;
    } else if (item == QLatin1String("SOCD")) {
        key.socdInfo = {id, field(member, "switchType")};
        b.m_type = BindSOCD;
        b.m_partner = key.socdInfo.switchType;
    } else if (item == QLatin1String("RS")) {
        key.rsInfo = {id, field(member, "switchType")};
        b.m_type = BindRS;
        b.m_partner = key.rsInfo.switchType;
    } else if (item == QLatin1String("MACRO")) {
        const QString name = member.value(QStringLiteral("macroName")).toString();
        qCDebug(lcKeyboard) << "宏名称：" << name;
        const MacroFile::ReadResult file = MacroFile::readByName(name);
        b.m_problem = problemOf(file.status);
        if (b.m_problem == Problem::None && file.steps.isEmpty())
            b.m_problem = Problem::MacroEmpty;
        // The key keeps its own macro number (extraValue).
        key.macroInfo.key = id;
        key.macroInfo.macroName = name;
        key.macroInfo.macroKeys = file.steps;
        b.m_type = BindMACRO;
    } else {
        b.m_problem = Problem::UnknownType;
        return b;
    }
    key.bindType = b.m_type;
    return b;
}
