#include "MainFormsHost.h"

#include "AltF4HotKey.h"
#include "Optionen.h"
#include "TfrmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>

MainFormsHost::MainFormsHost(TfrmMain& main, AltF4HotKey& hotKey,
                             std::function<void(int, const QObject*)> sendJob)
    : m_main(main), m_hotKey(hotKey), m_sendJob(std::move(sendJob))
{
}

void MainFormsHost::SendJob(int job, const QObject* sender)
{
    if (m_sendJob)
        m_sendJob(job, sender);
}

void MainFormsHost::SetDatenSindNeu(bool value)
{
    m_main.setDatenSindNeu(value);
}

void MainFormsHost::StatusTextSet(int slot, const QString& text)
{
    m_main.StatusTextSet(text, slot);
}

void MainFormsHost::StatusTextReset(int slot)
{
    m_main.StatusTextReset(slot);
}

void MainFormsHost::SetDialog(bool shown, const QString& name)
{
    m_dialogShown = shown;
    m_dialogName = name;
}

void MainFormsHost::ResetBtn()
{
    m_main.ResetBtn();
}

QWidget* MainFormsHost::ActiveMdiChild() const
{
    QMdiSubWindow* w = m_main.mdiArea()->activeSubWindow();
    return w ? w->widget() : nullptr;
}

std::optional<bool> MainFormsHost::TipsOption(const QString& className) const
{
    const QString box = QStringLiteral("chbTipps") + className;
    for (const OptionCheckBox& b : Optionen::checkBoxes())
        if (box == QLatin1String(b.name))
            return Optionen::current().checked(box);
    return std::nullopt;
}

void MainFormsHost::SetTipsOption(const QString& className, bool show)
{
    Optionen::current().setChecked(QStringLiteral("chbTipps") + className, show);
    Optionen::current().store();
}

void MainFormsHost::SetAltF4Enabled(bool enabled)
{
    m_hotKey.setEnabled(enabled);
}
