#include "session/ZRK_ClnDialogPoll.h"

#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/ZRK_StatusLabel.h"

ZRK_ClnDialogPoll::ZRK_ClnDialogPoll(QObject* dialog, ZRK_ClnSession* session, ZRK_StatusLabel* line)
    : QObject(dialog), m_session(session), m_line(line)
{
    // The session's poll may notice first (its own request waits behind the
    // dialog's, or the window's watch saw the connection end): the dialog
    // says so at once.
    connect(m_session, &ZRK_ClnSession::StateChanged, this, &ZRK_ClnDialogPoll::SessionChanged);
}

QString ZRK_ClnDialogPoll::WaitText() const
{
    return QString("%1. Waiting for it to answer ...").arg(m_session->GetTrouble());
}

void ZRK_ClnDialogPoll::ShowWait()
{
    m_waiting = 1;
    m_line->SetStatusString(ZRK_StatusLabel::kAttention, WaitText().toUtf8().constData());
}

void ZRK_ClnDialogPoll::SessionChanged()
{
    if (!m_session->GetTrouble().isEmpty()) ShowWait();
}

int ZRK_ClnDialogPoll::Start(Request request, Answered answered)
{
    if (m_inHand) return 0;
    if (!m_session->GetTrouble().isEmpty()) {
        ShowWait();
        return 0;
    }
    m_inHand = 1;
    // A poll waits only so long: a server that stopped answering is
    // noticed soon (its late reply is dropped by the connection).
    auto timed = [request = std::move(request)](ZRK_VandraInterface* server) {
        const uint32_t usual = server->GetReplyTimeout();
        server->SetReplyTimeout(ZRK_ClnSession::kPollTimeoutMs);
        const int done = request(server);
        server->SetReplyTimeout(usual);
        return done;
    };
    const uint32_t generation = m_generation;
    m_session->StartRequest(this, std::move(timed),
                            [this, generation, answered = std::move(answered)](int result, int wasAnswered) {
                                m_inHand = 0;
                                if (generation != m_generation) return;
                                if (!wasAnswered) {
                                    // The session tells why (a dropped connection is made anew).
                                    if (!m_session->GetTrouble().isEmpty()) ShowWait();
                                    return;
                                }
                                const int resumed = m_waiting;
                                m_waiting = 0;
                                answered(result, resumed);
                            });
    return 1;
}
