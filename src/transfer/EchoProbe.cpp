/*
 * Sends one ICMP echo request over an IPv4 datagram socket and waits for the reply. A socket that
 * cannot be opened gives nullopt, while a failed look-up, a failed send or a missing reply gives
 * false. The clock starts after the request has gone out, so the name look-up does not count
 * towards the time-out.
 */
#include "transfer/EchoProbe.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {
// Closes the socket on every way out of echo(); the negative value of a failed socket() is left
// alone.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};
} // namespace

std::optional<bool> EchoProbe::echo(const QString& host, int packetSize, int timeoutMs) const
{
    Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (fd.get() < 0)
        return std::nullopt;

    addrinfo hints{};
    // Limits the look-up to IPv4, so that the first result fits the sockaddr_in it is copied into.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    sockaddr_in target{};
    std::memcpy(&target, found->ai_addr, sizeof target);
    ::freeaddrinfo(found);

    // The kernel fills in the identifier and the checksum of a ping socket's packets.
    QByteArray packet(qsizetype(sizeof(icmphdr)) + packetSize, '\0');
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.sequence = htons(1);
    std::memcpy(packet.data(), &header, sizeof header);
    // The payload repeats the alphabet: byte 0 is 'a', byte 25 is 'z' and byte 26 is 'a' again.
    for (int i = 0; i < packetSize; ++i)
        packet[qsizetype(sizeof header) + i] = char('a' + i % 26);
    if (::sendto(fd.get(), packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target) < 0)
        return false;

    QElapsedTimer clock;
    clock.start();
    QByteArray reply(packet.size() + 64, '\0');
    while (clock.elapsed() < timeoutMs) {
        pollfd p{fd.get(), POLLIN, 0};
        if (::poll(&p, 1, int(timeoutMs - clock.elapsed())) <= 0)
            return false;
        const ssize_t n = ::recv(fd.get(), reply.data(), size_t(reply.size()), 0);
        // The cast keeps the comparison signed, so that recv's -1 counts as too short and not as a
        // huge length.
        if (n >= ssize_t(sizeof(icmphdr))) {
            icmphdr answer{};
            std::memcpy(&answer, reply.constData(), sizeof answer);
            if (answer.type == ICMP_ECHOREPLY)
                return true;
        }
    }
    return false;
}
