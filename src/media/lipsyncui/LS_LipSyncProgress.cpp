/*
 * Maps the recogniser's chunk and frame counts onto one bar and pumps events, so that a click on
 * Cancel shows in the result of StepTo. SetMax must come before the steps of each chunk.
 */
#include "media/lipsyncui/LS_LipSyncProgress.h"

#include "core/strings/UT_String.h"
#include "gui/dialogs/GUT_ProgressWnd.h"

#include <algorithm>

CLipSyncProgress::CLipSyncProgress(int chunkCount, QWidget* parent)
    : m_window(std::make_unique<GUT_ProgressWnd>(parent, nullptr, true))
{
    m_window->setCaption(UT_LoadString(UT_String("Lip-sync"), "Localizable"));
    m_window->SetMsg(UT_LoadString(UT_String("Computing lip-sync data..."), "Localizable"));
    SetBuffNumber(chunkCount);
}

CLipSyncProgress::~CLipSyncProgress() = default;

void CLipSyncProgress::Show() { m_window->Show(); }

void CLipSyncProgress::Hide() { m_window->Hide(); }

void CLipSyncProgress::SetBuffNumber(int chunks)
{
    m_chunkCount = std::max(0, chunks);
    m_window->SetRange(0, static_cast<unsigned>(100 * m_chunkCount), 1);
    m_window->PeekAndPump();
}

void CLipSyncProgress::SetMax(int frames)
{
    ++m_chunkIndex;
    m_frameCount = frames;
}

bool CLipSyncProgress::StepTo(int frame)
{
    // With 4 chunks expected, frame 50 of 200 in the third chunk gives 25 + 200 = 225 of 400. The
    // product is taken in 64 bits, and a frame count of zero or less contributes nothing.
    const long long within = m_frameCount > 0 ? static_cast<long long>(frame) * 100 / m_frameCount : 0;
    const long long position = within + static_cast<long long>(std::max(0, m_chunkIndex)) * 100;
    const long long upper = static_cast<long long>(m_window->GetUpper());
    m_window->SetPos(static_cast<unsigned>(std::clamp(position, 0LL, upper)));
    m_window->PeekAndPump();
    return !m_window->Cancelled();
}
