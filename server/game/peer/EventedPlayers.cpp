/*
 * Plays many table players at once over non-blocking loopback sockets. play_tables() deals the
 * plans out to threads, and each thread's Loop owns its links, writing only to their own slots in
 * the shared outcome vector. Received bytes go through a link's codec to its TableSeatPlay, whose
 * requests are queued, held for the think time if need be, encoded and flushed. While a link
 * thinks, messages other than heartbeats wait in its inbox. A periodic sweep ends think times and
 * drops silent links.
 */
#include "server/game/peer/EventedPlayers.h"

#include "GameLib/Kernel/network/CipherConfig.h"
#include "server/logon/peer/LogonTestPeer.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kqsrv::game {

namespace {

using Clock = std::chrono::steady_clock;

// How often the think and patience clocks are looked at.
constexpr std::chrono::milliseconds kSweep { 5 };

// The epoll events carry a raw pointer to a Link, so its address must hold while the loop runs:
// Loop keeps each one in a unique_ptr and frees none before its own end.
struct Link {
    Link(const TablePlan& plan, std::size_t index)
        : codec(kqwire::cipher_tables())
        , play(plan)
        , think(plan.think)
        , port(plan.port)
        , index(index)
    {
    }

    int fd { -1 };
    PacketCodec codec;
    TableSeatPlay play;
    std::chrono::milliseconds think;
    std::uint16_t port;
    std::size_t index;
    std::vector<std::uint8_t> out; // bytes the socket has not taken yet
    bool writable_wanted { false };
    std::deque<TableRequest> held; // waiting for the answer in front to be thought over
    std::deque<std::pair<PeerMessage, Clock::time_point>> inbox; // arrived while thinking
    std::optional<Clock::time_point> think_until;
    // Start of the current silence. Heartbeats do not move it, so a link that carries nothing else
    // still runs out of patience.
    Clock::time_point idle_since {};
    bool closed { false };
};

class Loop {
public:
    Loop(const std::vector<TablePlan>& plans, std::vector<std::size_t> mine, std::vector<TableOutcome>& outcomes)
        : m_outcomes(outcomes)
    {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        for (std::size_t index : mine)
            m_links.push_back(std::make_unique<Link>(plans[index], index));
    }
    ~Loop()
    {
        // close() goes by `fd`, not by `closed`, so this also frees a socket that run() opened but
        // could not make non-blocking.
        for (auto& link : m_links)
            close(*link);
        if (m_epoll >= 0)
            ::close(m_epoll);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    void run()
    {
        for (auto& link : m_links) {
            auto opened = open_loopback_link(link->port);
            if (!opened.is_error()) {
                link->fd = opened.value();
                // read() and flush() go on until the socket says EAGAIN; on a blocking socket one
                // quiet link would stall the others of this thread.
                if (::fcntl(link->fd, F_SETFL, ::fcntl(link->fd, F_GETFL) | O_NONBLOCK) < 0)
                    opened = engine::Error::from_errno("peer: non-blocking");
            }
            if (opened.is_error()) {
                link->play.fail("connect: " + opened.error().message);
                link->closed = true;
                m_outcomes[link->index] = link->play.finish();
                continue;
            }
            epoll_event event { EPOLLIN, { .ptr = link.get() } };
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, link->fd, &event);
            link->idle_since = Clock::now();
            for (TableRequest& request : link->play.start())
                queue(*link, std::move(request));
            // If a start request failed, end() has already taken one off, and this evens the count
            // out. m_active is first read after the last link is opened.
            ++m_active;
        }
        std::vector<epoll_event> events(256);
        auto next_sweep = Clock::now() + kSweep;
        while (m_active > 0) {
            // The timeout keeps sweeps coming when no link has traffic; the clock check below
            // keeps them coming when traffic never stops.
            int ready = ::epoll_wait(
                m_epoll, events.data(), static_cast<int>(events.size()), static_cast<int>(kSweep.count()));
            for (int i = 0; i < ready; ++i) {
                Link& link = *static_cast<Link*>(events[static_cast<std::size_t>(i)].data.ptr);
                if (link.closed)
                    continue;
                if (events[static_cast<std::size_t>(i)].events & EPOLLOUT)
                    flush(link);
                // flush() may have ended the link. Hang-ups and errors go to read() as well, where
                // recv() reports them.
                if (!link.closed && (events[static_cast<std::size_t>(i)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
                    read(link);
            }
            if (Clock::now() >= next_sweep) {
                sweep();
                next_sweep = Clock::now() + kSweep;
            }
        }
    }

private:
    void read(Link& link)
    {
        std::uint8_t chunk[65536];
        for (;;) {
            ssize_t n = ::recv(link.fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) {
                link.play.fail("link lost or silent: peer: the server closed the link");
                return end(link);
            }
            // Kept with a message that goes to the inbox, so a latency ends at arrival and not
            // when the message is taken.
            const Clock::time_point at = Clock::now();
            link.codec.feed(std::span(chunk, static_cast<std::size_t>(n)));
            for (;;) {
                auto next = link.codec.next();
                if (next.is_error()) {
                    link.play.fail("link lost or silent: " + next.error().message);
                    return end(link);
                }
                if (!next.value())
                    break;
                PeerMessage& message = *next.value();
                if (message.is_heartbeat()) {
                    // Sent past queue(), so the reply does not wait for a think time.
                    send(link, TableRequest { message.main, message.sub, std::move(message.payload) });
                    continue;
                }
                if (link.think_until)
                    link.inbox.emplace_back(std::move(message), at);
                else
                    take(link, message, at);
                if (link.closed)
                    return;
            }
        }
    }

    void take(Link& link, const PeerMessage& message, Clock::time_point at)
    {
        std::vector<TableRequest> out;
        link.play.take(message, at, out);
        for (TableRequest& request : out)
            queue(link, std::move(request));
        link.idle_since = Clock::now();
        if (link.play.over() && !link.think_until)
            end(link);
    }

    // In order: an answer waits for its think time, and whatever comes after it waits behind it.
    void queue(Link& link, TableRequest request)
    {
        // With a think time of 200 ms, an answer queued at 0 ms is held until 200 ms; a request
        // queued at 50 ms joins it in `held` and does not move that time.
        if (link.think_until || (request.answer && link.think.count() > 0)) {
            link.held.push_back(std::move(request));
            if (!link.think_until)
                link.think_until = Clock::now() + link.think;
            return;
        }
        send(link, std::move(request));
    }

    // The answer in front has been thought over: it goes, with what follows up to the next answer;
    // then the messages that came meanwhile are taken.
    void thought(Link& link)
    {
        link.think_until.reset();
        bool first = true;
        while (!link.held.empty() && !link.closed) {
            // The first request's time is up, so it goes in any case. A further answer starts a
            // think time of its own and leaves the inbox for a later call.
            if (!first && link.held.front().answer && link.think.count() > 0) {
                link.think_until = Clock::now() + link.think;
                return;
            }
            first = false;
            TableRequest request = std::move(link.held.front());
            link.held.pop_front();
            send(link, std::move(request));
        }
        // Taking a message can queue an answer, which sets think_until and stops this loop with
        // the rest still in order.
        while (!link.inbox.empty() && !link.think_until && !link.closed) {
            auto [message, at] = std::move(link.inbox.front());
            link.inbox.pop_front();
            take(link, message, at);
        }
        link.idle_since = Clock::now();
        if (!link.closed && link.play.over() && !link.think_until)
            end(link);
    }

    void send(Link& link, TableRequest request)
    {
        if (link.closed)
            return;
        auto bytes = link.codec.encode(request.main, request.sub, request.payload);
        if (bytes.is_error()) {
            link.play.fail("request not sent: " + bytes.error().message);
            return end(link);
        }
        // Noted after the think time and before the bytes go, so a latency includes any time they
        // wait in `out`.
        if (request.timed)
            link.play.sent_timed(Clock::now());
        link.out.insert(link.out.end(), bytes.value().begin(), bytes.value().end());
        flush(link);
    }

    // Sends what the socket takes: of 100 bytes with 60 taken, 40 stay in `out` and EPOLLOUT is
    // asked for. It is dropped once `out` is empty, since a writable socket would otherwise wake
    // epoll_wait() at once each time.
    void flush(Link& link)
    {
        std::size_t sent = 0;
        while (sent < link.out.size()) {
            // Without MSG_NOSIGNAL, writing to a link the server has closed would raise SIGPIPE,
            // which by default kills the whole process.
            ssize_t n = ::send(link.fd, link.out.data() + sent, link.out.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) {
                link.play.fail("request not sent");
                return end(link);
            }
            sent += static_cast<std::size_t>(n);
        }
        link.out.erase(link.out.begin(), link.out.begin() + static_cast<std::ptrdiff_t>(sent));
        const bool wanted = !link.out.empty();
        if (wanted != link.writable_wanted) {
            link.writable_wanted = wanted;
            epoll_event event { EPOLLIN | (wanted ? EPOLLOUT : 0u), { .ptr = &link } };
            ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, link.fd, &event);
        }
    }

    void sweep()
    {
        const Clock::time_point now = Clock::now();
        for (auto& owned : m_links) {
            Link& link = *owned;
            if (link.closed)
                continue;
            // Think times are looked at only here, so an answer leaves at the first sweep after
            // its time. A thinking link is not held to its patience.
            if (link.think_until) {
                if (now >= *link.think_until)
                    thought(link);
                continue;
            }
            if (now - link.idle_since > link.play.patience(now)) {
                // Silent past the end: a table mate stopped instead of readying again.
                if (!link.play.may_end(now))
                    link.play.fail("link lost or silent: peer: no reply in time");
                end(link);
            }
        }
    }

    // Must take effect once per link: finish() moves the outcome out, so a second pass would store
    // an emptied one and count the link off twice.
    void end(Link& link)
    {
        if (link.closed)
            return;
        close(link);
        m_outcomes[link.index] = link.play.finish();
        --m_active;
    }

    void close(Link& link)
    {
        // The -1 keeps the destructor from closing a descriptor number that may by then belong to
        // another socket.
        if (link.fd >= 0) {
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, link.fd, nullptr);
            ::close(link.fd);
            link.fd = -1;
        }
        link.closed = true;
    }

    std::vector<std::unique_ptr<Link>> m_links;
    std::vector<TableOutcome>& m_outcomes;
    int m_epoll { -1 };
    int m_active { 0 };
};

} // namespace

std::vector<TableOutcome> play_tables(const std::vector<TablePlan>& plans, unsigned threads)
{
    // Sized before the threads start, so the elements they write to never move.
    std::vector<TableOutcome> outcomes(plans.size());
    // At least one thread, and no more than there are plans. Ten plans on 4 threads: the first
    // gets 0, 4 and 8, the last 3 and 7.
    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(1, plans.size()))));
    std::vector<std::vector<std::size_t>> shares(threads);
    for (std::size_t i = 0; i < plans.size(); ++i)
        shares[i % threads].push_back(i);
    std::vector<std::thread> running;
    for (auto& share : shares) {
        running.emplace_back([&plans, &outcomes, share = std::move(share)] {
            if (share.empty())
                return;
            Loop loop(plans, share, outcomes);
            loop.run();
        });
    }
    for (auto& thread : running)
        thread.join();
    return outcomes;
}

} // namespace kqsrv::game
