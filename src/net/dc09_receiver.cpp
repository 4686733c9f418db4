/*
 * Takes DC09 frames from panels over TCP connections and UDP datagrams, within limits on
 * connections, buffered bytes and queued datagrams. The network layer feeds bytes in through
 * opened, arrived, closed and datagram. serve runs once per tick: it cuts frames out of connection
 * buffers, then takes queued datagrams, all under one shared frame budget, and passes each frame
 * to handle. handle judges a frame, stores an accepted one through the intake as a compact record
 * and only then turns that record into reports, returning the reply to send. stats_ feeds
 * statisticsLines, and refusals become rate-limited technical notes.
 */
#include "net/dc09_receiver.h"

#include "processing/report.h"

#include <cstdio>

namespace k4 {

namespace {

// Record layout: version, flags, a 4-byte subscriber and the event count make the 7 header bytes.
// Each event takes 13 bytes: code, subsystem and sector as 4 bytes each, plus one test byte.
constexpr uint8_t kTakenVersion = 1;
constexpr uint8_t kTakenUnknown = 0x01;
constexpr uint8_t kTakenSupervision = 0x02;
constexpr size_t kTakenHeader = 7;
constexpr size_t kTakenEvent = 13;

// Little-endian, lowest byte first; -1 is written as FF FF FF FF.
void put32(std::vector<uint8_t>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Reads back what put32 wrote. The caller must first ensure at + 4 is within the record.
int32_t get32(std::span<const uint8_t> in, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[at + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(u);
}

} // namespace

Dc09Receiver::Dc09Receiver(Services services) : s_(std::move(services)) {}

bool Dc09Receiver::opened(int connection, const std::string& address, int64_t nowMs) {
    // operator[] creates a zero count for an unseen address, so a refusal erases that fresh entry
    // again rather than leaving it behind.
    size_t& mine = perAddress_[address];
    if (connections_.size() >= s_.limits.connectionsTotal || mine >= s_.limits.connectionsPerAddress) {
        if (mine == 0) perAddress_.erase(address);
        ++stats_.refusedConnections;
        return false;
    }
    ++mine;
    ++stats_.connections;
    // The idle timer of a new connection starts at its opening.
    connections_[connection] = Connection{address, {}, nowMs};
    return true;
}

void Dc09Receiver::arrived(int connection, std::string_view bytes, int64_t nowMs) {
    const auto it = connections_.find(connection);
    // Bytes for a connection that is no longer known are dropped.
    if (it == connections_.end()) return;
    Connection& c = it->second;
    c.lastMs = nowMs;
    // The check runs before appending, so a buffer never grows past bufferBytes. For example, with
    // a 4096-byte limit, 4000 bytes waiting and 200 arriving, the connection is closed.
    if (c.buffer.size() + bytes.size() > s_.limits.bufferBytes) {
        // More waiting than any panel sends between two answers: a sender
        // that does not wait for its ACKs, or not a panel at all.
        ++stats_.overflowClosed;
        closeConnection(connection);
        return;
    }
    c.buffer.append(bytes);
}

void Dc09Receiver::closed(int connection) {
    // Unknown ids do nothing, so a second close, from the network layer after closeConnection, is
    // harmless. The per-address count is erased when it reaches zero.
    const auto it = connections_.find(connection);
    if (it == connections_.end()) return;
    auto count = perAddress_.find(it->second.address);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
    connections_.erase(it);
}

void Dc09Receiver::closeConnection(int connection) {
    closed(connection);
    s_.wire.close(connection);
}

void Dc09Receiver::datagram(const std::string& address, uint16_t port, std::string_view bytes) {
    // Uses the same create-then-erase handling as opened. A single datagram larger than
    // kDc09MaxFrame is also dropped.
    size_t& waiting = datagramsPerAddress_[address];
    if (datagrams_.size() >= s_.limits.datagramsQueued || waiting >= s_.limits.datagramsPerAddress ||
        bytes.size() > kDc09MaxFrame) {
        // Dropped unanswered: the panel sends again when no ACK comes.
        if (waiting == 0) datagramsPerAddress_.erase(address);
        ++stats_.datagramsDropped;
        return;
    }
    ++waiting;
    datagrams_.push_back(Datagram{address, port, std::string(bytes)});
}

// A frame runs from a LF to the first CR after it. Bytes before the first LF are discarded, and
// with no LF at all the buffer is cleared. An empty result means no complete frame yet; overflow
// reports that a started frame has outgrown limit. For example, "xx\nABC\rDE" yields "\nABC\r" and
// leaves "DE", which the next call clears.
std::string Dc09Receiver::nextFrame(std::string& buffer, size_t limit, bool& overflow) {
    overflow = false;
    const size_t lf = buffer.find('\n');
    if (lf == std::string::npos) {
        // Nothing that starts a frame: what came is noise.
        buffer.clear();
        return {};
    }
    if (lf > 0) buffer.erase(0, lf);
    const size_t cr = buffer.find('\r');
    if (cr == std::string::npos) {
        overflow = buffer.size() > limit;
        return {};
    }
    // The returned frame keeps both its leading LF and its trailing CR.
    std::string frame = buffer.substr(0, cr + 1);
    buffer.erase(0, cr + 1);
    return frame;
}

void Dc09Receiver::serve(int64_t nowMs, int64_t nowUtc) {
    // Kept so that refusals counted inside handle carry this tick's time.
    nowMs_ = nowMs;
    size_t budget = s_.limits.framesPerTick;

    // Connections in turn from the one after the last served, each a few
    // frames: a flood on one connection waits, the others go on.
    std::vector<int> order;
    order.reserve(connections_.size());
    // With ids 3, 5 and 9 and resumeAfter_ at 5, the order is 9, 3, 5. The map is ordered, so the
    // two loops together cover every connection once.
    for (auto it = connections_.upper_bound(resumeAfter_); it != connections_.end(); ++it) order.push_back(it->first);
    for (auto it = connections_.begin(); it != connections_.end() && it->first <= resumeAfter_; ++it)
        order.push_back(it->first);
    for (int id : order) {
        // Connections and datagrams share one budget; once it runs out, any remaining datagrams
        // wait for the next tick.
        if (budget == 0) break;
        auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        // An idle connection is closed before anything in its buffer is read.
        if (nowMs - it->second.lastMs > s_.limits.idleMs) {
            ++stats_.idleClosed;
            closeConnection(id);
            continue;
        }
        for (size_t n = 0; n < s_.limits.framesPerSenderPerTick && budget > 0; ++n) {
            // Looked up anew for each frame rather than keeping the iterator across handle and
            // send.
            it = connections_.find(id);
            if (it == connections_.end()) break;
            bool overflow = false;
            const std::string frame = nextFrame(it->second.buffer, kDc09MaxFrame, overflow);
            // A partial frame longer than kDc09MaxFrame without its CR counts as a format refusal
            // and ends the connection.
            if (overflow) {
                ++stats_.overflowClosed;
                refused(Dc09Refusal::Format, nowMs);
                closeConnection(id);
                break;
            }
            if (frame.empty()) break;
            --budget;
            // Moves only when a frame is served, so the next tick starts with the connection after
            // this one.
            resumeAfter_ = id;
            const std::string reply = handle(frame, nowUtc);
            if (!reply.empty()) s_.wire.send(id, reply);
        }
    }

    // Datagrams in arrival order, a few per address per tick.
    std::map<std::string, size_t> servedOf;
    for (auto it = datagrams_.begin(); it != datagrams_.end() && budget > 0;) {
        size_t& served = servedOf[it->address];
        // An address that has reached its share stays queued in place, keeping arrival order for
        // the next tick.
        if (served >= s_.limits.framesPerSenderPerTick) {
            ++it;
            continue;
        }
        ++served;
        --budget;
        Datagram d = std::move(*it);
        it = datagrams_.erase(it);
        auto waiting = datagramsPerAddress_.find(d.address);
        // Mirrors the count kept in datagram, erasing it at zero.
        if (waiting != datagramsPerAddress_.end() && --waiting->second == 0) datagramsPerAddress_.erase(waiting);
        const std::string reply = handle(d.bytes, nowUtc);
        if (!reply.empty()) s_.wire.sendDatagram(d.address, d.port, reply);
    }
}

std::string Dc09Receiver::handle(std::string_view frame, int64_t nowUtc) {
    ++stats_.frames;
    // Accounts are looked up through the services, in a callback the judge calls.
    const Dc09Verdict v = judgeDc09Frame(
        frame, nowUtc, s_.policy, [this](std::string_view a) { return s_.accounts.find(a); }, s_.codes);
    // NAK and DUH answers are counted separately, recorded as refusals, and answered with the
    // verdict's own reply.
    if (v.answer != Dc09Answer::Ack) {
        if (v.answer == Dc09Answer::Nak) ++stats_.naked;
        else ++stats_.duhed;
        refused(v.refusal, nowMs_);
        return v.reply;
    }
    // On the disk before the ACK. A frame that cannot be stored is not
    // answered at all: the panel sends it again, and the intake has told
    // the operator why the centre cannot take reports.
    const std::vector<uint8_t> record = encodeTaken(v);
    const auto ticket = s_.intake.take(IntakeChannel::IpPanel, kIntakePort, record);
    if (!ticket) {
        ++stats_.notStored;
        return {};
    }
    // Reports are built from the bytes just stored, so processing sees exactly what the disk
    // holds. The intake is told once that is done.
    processStored(record);
    s_.intake.processed(*ticket);
    ++stats_.acked;
    return v.reply;
}

// Every refusal is counted by reason. A note goes out only if a callback exists and
// technicalNoteMs has passed since the last note, with a negative lastNoteMs_ letting the first
// one through. The note gives the count since the last note and the latest reason: for example, 12
// refusals make one "odrzucone 12" note.
void Dc09Receiver::refused(Dc09Refusal refusal, int64_t nowMs) {
    ++stats_.refusals[refusal];
    ++refusedSinceNote_;
    if (!s_.technicalNote) return;
    if (lastNoteMs_ >= 0 && nowMs - lastNoteMs_ < s_.limits.technicalNoteMs) return;
    char text[96];
    std::snprintf(text, sizeof text, "DC09: odrzucone %llu (ostatnio: %s)",
                  static_cast<unsigned long long>(refusedSinceNote_), dc09RefusalName(refusal));
    s_.technicalNote(text);
    refusedSinceNote_ = 0;
    lastNoteMs_ = nowMs;
}

std::vector<uint8_t> Dc09Receiver::encodeTaken(const Dc09Verdict& v) {
    std::vector<uint8_t> out;
    out.reserve(kTakenHeader + v.events.size() * kTakenEvent);
    out.push_back(kTakenVersion);
    out.push_back(static_cast<uint8_t>((v.unknownSubscriber ? kTakenUnknown : 0) | (v.supervision ? kTakenSupervision : 0)));
    put32(out, v.subscriber);
    // A frame carries a handful of events; the data block's size bounds them.
    const size_t count = std::min<size_t>(v.events.size(), 255);
    out.push_back(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const Dc09Event& e = v.events[i];
        put32(out, e.code);
        put32(out, e.subsystem);
        put32(out, e.sector);
        out.push_back(e.periodicTest ? 1 : 0);
    }
    return out;
}

void Dc09Receiver::processStored(std::span<const uint8_t> record) {
    // A record with the wrong version, or whose size is not exactly 7 + 13 × count, produces no
    // reports.
    if (record.size() < kTakenHeader || record[0] != kTakenVersion) return;
    const size_t count = record[6];
    if (record.size() != kTakenHeader + count * kTakenEvent) return;
    const bool unknown = (record[1] & kTakenUnknown) != 0;
    const int32_t subscriber = get32(record, 2);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kTakenHeader + i * kTakenEvent;
        Report r;
        r.subscriber = subscriber;
        // Code and sector keep only their low 12 bits.
        r.code = get32(record, at) & 0x0FFF;
        r.subsystem = get32(record, at + 4);
        r.sector = get32(record, at + 8) & 0x0FFF;
        r.path = Report::kPathDc09;
        r.flags = unknown ? Report::kUnknownSubscriber : 0;
        if (s_.process) s_.process(r);
    }
    // Supervision restarts the subscriber's test only for known subscribers.
    if ((record[1] & kTakenSupervision) && !unknown && s_.restartTest) s_.restartTest(subscriber);
}

// Two summary lines and then one line per refusal reason; the 160-byte buffer truncates anything
// longer.
std::vector<std::string> Dc09Receiver::statisticsLines() const {
    char line[160];
    std::vector<std::string> out;
    std::snprintf(line, sizeof line, "TD DC09 polaczenia: %zu otwarte, %llu razem, %llu odrzucone, %llu bezczynne, %llu przepelnione",
                  connections_.size(), static_cast<unsigned long long>(stats_.connections),
                  static_cast<unsigned long long>(stats_.refusedConnections), static_cast<unsigned long long>(stats_.idleClosed),
                  static_cast<unsigned long long>(stats_.overflowClosed));
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "TD DC09 ramki: %llu, ACK %llu, NAK %llu, DUH %llu, niezapisane %llu, UDP pominiete %llu",
                  static_cast<unsigned long long>(stats_.frames), static_cast<unsigned long long>(stats_.acked),
                  static_cast<unsigned long long>(stats_.naked), static_cast<unsigned long long>(stats_.duhed),
                  static_cast<unsigned long long>(stats_.notStored), static_cast<unsigned long long>(stats_.datagramsDropped));
    out.emplace_back(line);
    for (const auto& [why, count] : stats_.refusals) {
        std::snprintf(line, sizeof line, "TD DC09 odrzucone (%s): %llu", dc09RefusalName(why), static_cast<unsigned long long>(count));
        out.emplace_back(line);
    }
    return out;
}

} // namespace k4
