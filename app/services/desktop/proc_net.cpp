#include "services/desktop/proc_net.h"

#include "services/desktop/linux_host.h"

#include <QFile>
#include <QHostAddress>
#include <QtEndian>

#include <array>
#include <cstring>
#include <string_view>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <unistd.h>
#endif

namespace kav::app {

namespace {

constexpr std::array<signed char, 256> kHexDigit = [] {
    std::array<signed char, 256> digits{};
    digits.fill(-1);
    for (int i = 0; i < 10; ++i)
        digits['0' + i] = static_cast<signed char>(i);
    for (int i = 0; i < 6; ++i)
        digits['A' + i] = digits['a' + i] = static_cast<signed char>(10 + i);
    return digits;
}();

// 1 to 8 hex digits, the whole of `text`. The digits are read without a branch each: a character
// that is no digit turns `bad` negative, checked once at the end.
bool parseHex32(std::string_view text, quint32 &value)
{
    if (text.empty() || text.size() > 8)
        return false;
    quint32 result = 0;
    int bad = 0;
    for (const char c : text) {
        const int digit = kHexDigit[static_cast<unsigned char>(c)];
        bad |= digit;
        result = (result << 4) | static_cast<quint32>(digit & 0xf);
    }
    value = result;
    return bad >= 0;
}

// Exactly 4 hex digits at `text` (a port as the kernel prints it), as parseHex32 reads them, tested
// and converted at once as parseHex8 does with eight.
bool parseHex4(const char *text, quint32 &value)
{
    constexpr quint32 ones = 0x01010101u;
    constexpr quint32 highs = ones * 0x80;
    const quint32 word = qFromLittleEndian<quint32>(text);
    if (word & highs)
        return false;
    const auto within = [](quint32 bytes, unsigned low, unsigned high) {
        return ((bytes + ones * (0x80 - low)) & ~(bytes + ones * (0x7f - high))) & highs;
    };
    const quint32 letters = within(word | ones * 0x20, 'a', 'f');
    if ((within(word, '0', '9') | letters) != highs)
        return false;
    const quint32 nibbles = (word & ones * 0x0f) + (letters >> 7) * 9;
    const quint32 bytes = (((nibbles << 4) & 0xf0f0f0f0u) | (nibbles >> 8)) & 0x00ff00ffu;
    value = (bytes & 0xff) << 8 | (bytes >> 16);
    return true;
}

// Exactly 8 hex digits at `text` (one word of an address), as parseHex32 reads them: the eight
// characters are tested and converted at once, a byte of the 64-bit word each.
bool parseHex8(const char *text, quint32 &value)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = ones * 0x80;
    const quint64 word = qFromLittleEndian<quint64>(text); // text[0] in the lowest byte
    if (word & highs)
        return false; // not ASCII
    // For bytes below 0x80 these sums never carry into the next byte: the high bit of each says
    // whether the byte is at least `low`, or above `high`.
    const auto within = [](quint64 bytes, unsigned low, unsigned high) {
        return ((bytes + ones * (0x80 - low)) & ~(bytes + ones * (0x7f - high))) & highs;
    };
    const quint64 digits = within(word, '0', '9');
    const quint64 letters = within(word | ones * 0x20, 'a', 'f'); // either case
    if ((digits | letters) != highs)
        return false;
    // Each byte's value: its low four bits, plus 9 for a letter ('A' is 0x41, 'a' 0x61).
    const quint64 nibbles = (word & ones * 0x0f) + (letters >> 7) * 9;
    // Pairs of digits into bytes (the first the high half), then the four bytes in text order.
    const quint64 pairs = (nibbles << 4) & 0xf0f0f0f0f0f0f0f0ull;
    const quint64 bytes = (pairs | (nibbles >> 8)) & 0x00ff00ff00ff00ffull;
    value = static_cast<quint32>((bytes & 0xff) << 24 | ((bytes >> 16) & 0xff) << 16 |
                                 ((bytes >> 32) & 0xff) << 8 | ((bytes >> 48) & 0xff));
    return true;
}

bool parseDecimal64(std::string_view text, quint64 &value)
{
    if (text.empty() || text.size() > 19)
        return false;
    value = 0;
    for (const char c : text) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned('0');
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

bool isIpv6(ProcNetTable table)
{
    return table == ProcNetTable::Tcp6 || table == ProcNetTable::Udp6;
}

bool isTcp(ProcNetTable table)
{
    return table == ProcNetTable::Tcp || table == ProcNetTable::Tcp6;
}

// The kernel prints each 32-bit word of an address with %08X of its value in memory, so the word's
// bytes come back by storing the value the way this machine stores it.
void storeWord(quint32 word, unsigned char *bytes)
{
    std::memcpy(bytes, &word, sizeof word);
}

quint32 loadWord(const unsigned char *bytes)
{
    quint32 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The decimal text of every byte value: its digits, and how many there are.
struct ByteDecimal {
    char16_t digits[3];
    unsigned char length;
};
constexpr std::array<ByteDecimal, 256> kByteDecimal = [] {
    std::array<ByteDecimal, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        ByteDecimal &entry = table[value];
        if (value >= 100)
            entry.digits[entry.length++] = static_cast<char16_t>(u'0' + value / 100);
        if (value >= 10)
            entry.digits[entry.length++] = static_cast<char16_t>(u'0' + value / 10 % 10);
        entry.digits[entry.length++] = static_cast<char16_t>(u'0' + value % 10);
    }
    return table;
}();

QString dottedQuad(const unsigned char *bytes)
{
    // Each byte's digits are copied whole (three characters, of which `length` count), so the text is
    // written without a division or a branch per digit.
    char16_t text[4 * 4];
    qsizetype length = 0;
    for (int i = 0; i < 4; ++i) {
        const ByteDecimal &entry = kByteDecimal[bytes[i]];
        std::memcpy(text + length, entry.digits, sizeof entry.digits);
        length += entry.length;
        text[length++] = u'.';
    }
    return QString(reinterpret_cast<const QChar *>(text), length - 1);
}

// The texts of the IPv4 addresses met so far in one table. A machine's sockets share few local
// addresses and a handful of busy peers, so most rows reuse a text instead of building their own.
class Ipv4Texts {
public:
    // The text stays valid until the next call; assigning it to a record shares it.
    const QString &text(const unsigned char *bytes)
    {
        const quint32 key = loadWord(bytes);
        Slot &slot = m_slots[(key ^ (key >> 11) ^ (key >> 23)) % m_slots.size()];
        if (!slot.used || slot.key != key) {
            slot.key = key;
            slot.text = dottedQuad(bytes);
            slot.used = true;
        }
        return slot.text;
    }

private:
    struct Slot {
        quint32 key = 0;
        bool used = false;
        QString text;
    };
    std::array<Slot, 64> m_slots;
};

bool isIpv4Mapped(const unsigned char *bytes)
{
    static constexpr unsigned char prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(bytes, prefix, sizeof prefix) == 0;
}

// "HEXADDR:HEXPORT" of the table's family into text and port; false when it is anything else.
bool parseEndpoint(std::string_view field, bool ipv6, Ipv4Texts &texts, QString &address, int &port,
                   bool &allZero)
{
    const std::size_t hexLength = ipv6 ? 32 : 8;
    if (field.size() < hexLength + 2 || field[hexLength] != ':')
        return false;
    quint32 portValue = 0;
    const std::string_view portText(field.data() + hexLength + 1, field.size() - hexLength - 1);
    if (portText.size() == 4 ? !parseHex4(portText.data(), portValue)
                             : !parseHex32(portText, portValue) || portValue > 0xffff)
        return false;
    unsigned char bytes[16];
    const std::size_t words = hexLength / 8;
    quint32 any = 0;
    for (std::size_t i = 0; i < words; ++i) {
        quint32 word = 0;
        if (!parseHex8(field.data() + i * 8, word))
            return false;
        any |= word;
        storeWord(word, bytes + i * 4);
    }
    allZero = any == 0;
    port = static_cast<int>(portValue);
    if (!ipv6)
        address = texts.text(bytes);
    else if (isIpv4Mapped(bytes))
        address = texts.text(bytes + 12);
    else
        address = QHostAddress(bytes).toString();
    return true;
}

// The state names netstat -ano uses on Windows, by Linux's TCP state code (include/net/tcp_states.h).
const QString *tcpStateName(quint32 code)
{
    static const std::array<QString, 13> names = {
        QString(),
        QStringLiteral("ESTABLISHED"),
        QStringLiteral("SYN_SENT"),
        QStringLiteral("SYN_RECEIVED"),
        QStringLiteral("FIN_WAIT_1"),
        QStringLiteral("FIN_WAIT_2"),
        QStringLiteral("TIME_WAIT"),
        QStringLiteral("CLOSED"),
        QStringLiteral("CLOSE_WAIT"),
        QStringLiteral("LAST_ACK"),
        QStringLiteral("LISTENING"),
        QStringLiteral("CLOSING"),
        QStringLiteral("SYN_RECEIVED"), // a request socket not yet accepted
    };
    if (code == 0 || code >= names.size())
        return nullptr;
    return &names[code];
}

constexpr std::array<bool, 256> kBlank = [] {
    std::array<bool, 256> blank{};
    for (const unsigned char c : {' ', '\t', '\r', '\v', '\f'})
        blank[c] = true;
    return blank;
}();

bool isBlank(char c)
{
    return kBlank[static_cast<unsigned char>(c)];
}

// Whether any of the 8 characters at `text` is a space or a control character (below 0x21; every
// blank is one), tested on the eight at once.
bool hasControlOrSpace(const char *text)
{
    quint64 word;
    std::memcpy(&word, text, sizeof word);
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    // A byte below 0x21 borrows into its high bit; bytes of 0x80 and above are excluded by ~word.
    return ((word - ones * 0x21) & ~word & highs) != 0;
}

// The columns a row is read from: sl local_address rem_address st tx_queue:rx_queue tr:tm->when
// retrnsmt uid timeout inode (the rest is not needed).
using RowFields = std::array<std::string_view, 10>;

// Splits the blank-separated columns from `at` on into fields[first...]; false when the line ends
// before they are all there.
bool splitFields(std::string_view line, std::size_t at, RowFields &fields, std::size_t first)
{
    for (std::size_t count = first; count < fields.size(); ++count) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (at >= line.size())
            return false;
        const std::size_t start = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        fields[count] = std::string_view(line.data() + start, at - start);
    }
    return true;
}

// The columns of a row laid out exactly as the kernel prints them ("%08X:%04X" endpoints, a "%02X"
// state, then "%08X:%08X %02X:%08lX %08X" before the variable-width columns): cut at their fixed
// places instead of searched for, which is most of the reading time of a large table. False when
// the row is laid out any other way; splitFields() reads it then, and gives the same fields for
// every row this accepts.
bool cutKernelLayout(std::string_view line, bool ipv6, RowFields &fields)
{
    std::size_t at = 0;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    const std::size_t slotStart = at;
    while (at < line.size() && line[at] != ':' && !isBlank(line[at]))
        ++at;
    if (at >= line.size() || line[at] != ':')
        return false;
    ++at;
    fields[0] = std::string_view(line.data() + slotStart, at - slotStart);
    if (at >= line.size() || line[at] != ' ')
        return false;
    const std::size_t endpoint = (ipv6 ? 32 : 8) + 5;
    const std::size_t local = at + 1;
    const std::size_t remote = local + endpoint + 1;
    const std::size_t state = remote + endpoint + 1;
    const std::size_t queues = state + 3;
    constexpr std::size_t block = 38; // "%08X:%08X %02X:%08lX %08X"
    if (line.size() <= queues + block || line[remote - 1] != ' ' || line[state - 1] != ' ' ||
        line[queues - 1] != ' ' || line[queues + 17] != ' ' || line[queues + 29] != ' ' ||
        !isBlank(line[queues + block]))
        return false;
    // No other blank in the fixed part, so that every cut is a whole column. The endpoints, the state
    // and the slot are read digit by digit afterwards, and a blank in them fails that reading (the row
    // is then split the general way); the three columns in between are never read, so they are checked
    // here: no character up to the space in them.
    const char *columns = line.data() + queues;
    // Eight at a time, overlapping, so that every character of 0..16, 18..28 and 30..37 is tested.
    for (const std::size_t at : {0, 8, 9, 18, 21, 30})
        if (hasControlOrSpace(columns + at))
            return false;
    // Every cut lies inside the line (checked above), so no view needs substr's bounds check.
    const char *at0 = line.data();
    fields[1] = std::string_view(at0 + local, endpoint);
    fields[2] = std::string_view(at0 + remote, endpoint);
    fields[3] = std::string_view(at0 + state, 2);
    fields[4] = std::string_view(at0 + queues, 17);
    fields[5] = std::string_view(at0 + queues + 18, 11);
    fields[6] = std::string_view(at0 + queues + 30, 8);
    return splitFields(line, queues + block, fields, 7);
}

bool readFields(const RowFields &fields, ProcNetTable table, Ipv4Texts &texts,
                HostNetworkConnection &connection, quint64 &inode)
{
    quint64 slot = 0;
    if (fields[0].size() < 2 || fields[0].back() != ':' ||
        !parseDecimal64(fields[0].substr(0, fields[0].size() - 1), slot))
        return false;

    const bool ipv6 = isIpv6(table);
    bool localZero = false;
    bool remoteZero = false;
    if (!parseEndpoint(fields[1], ipv6, texts, connection.localAddress, connection.localPort, localZero) ||
        !parseEndpoint(fields[2], ipv6, texts, connection.remoteAddress, connection.remotePort, remoteZero))
        return false;
    quint32 state = 0;
    if (fields[3].size() > 2 || !parseHex32(fields[3], state))
        return false;
    if (!parseDecimal64(fields[9], inode))
        return false;

    if (isTcp(table)) {
        const QString *name = tcpStateName(state);
        if (!name)
            return false;
        connection.protocol = QStringLiteral("tcp");
        connection.state = *name;
    } else {
        connection.protocol = QStringLiteral("udp");
        if (remoteZero && connection.remotePort == 0)
            connection.remoteAddress.clear();
    }
    return true;
}

bool parseRow(std::string_view line, ProcNetTable table, Ipv4Texts &texts, HostNetworkConnection &connection,
              quint64 &inode)
{
    RowFields fields;
    if (cutKernelLayout(line, isIpv6(table), fields) && readFields(fields, table, texts, connection, inode))
        return true;
    return splitFields(line, 0, fields, 0) && readFields(fields, table, texts, connection, inode);
}

std::optional<QByteArray> readProcFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    // Files under /proc report a size of 0: read to the end.
    return file.readAll();
}

} // namespace

void parseProcNetTable(QByteArrayView text, ProcNetTable table, ProcNetRows &rows)
{
    const std::string_view all(text.data(), static_cast<std::size_t>(text.size()));
    // One row a line: room for all of them at once (a busy server lists tens of thousands).
    qsizetype lines = 1;
    for (const char *at = all.data(), *end = at + all.size();
         (at = static_cast<const char *>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))); ++at)
        ++lines;
    rows.connections.reserve(rows.connections.size() + lines);
    rows.inodes.reserve(rows.inodes.size() + lines);
    Ipv4Texts texts;
    std::size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        std::size_t firstField = 0;
        while (firstField < line.size() && isBlank(line[firstField]))
            ++firstField;
        if (firstField == line.size())
            continue;
        // The column heading ("  sl  local_address ...") opens every table.
        const bool heading = first && line.substr(firstField, 3).substr(0, 2) == "sl" &&
                             (line.size() == firstField + 2 || isBlank(line[firstField + 2]));
        first = false;
        if (heading)
            continue;
        // Read in place: a record is large, and nearly every row is one.
        HostNetworkConnection &connection = rows.connections.emplaceBack();
        quint64 inode = 0;
        if (!parseRow(line, table, texts, connection, inode)) {
            rows.connections.removeLast();
            ++rows.skippedLines;
            continue;
        }
        rows.inodes.append(inode);
    }
}

QByteArray procNetHexAddress(const QString &address, ProcNetTable table)
{
    const bool ipv6 = isIpv6(table);
    unsigned char bytes[16] = {};
    if (!address.isEmpty()) {
        QHostAddress host;
        if (!host.setAddress(address))
            return {};
        if (host.protocol() == QAbstractSocket::IPv4Protocol) {
            const quint32 value = host.toIPv4Address();
            const unsigned char quad[4] = {
                static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
            if (ipv6) {
                bytes[10] = bytes[11] = 0xff;
                std::memcpy(bytes + 12, quad, 4);
            } else {
                std::memcpy(bytes, quad, 4);
            }
        } else if (ipv6 && host.protocol() == QAbstractSocket::IPv6Protocol) {
            const Q_IPV6ADDR v6 = host.toIPv6Address();
            std::memcpy(bytes, v6.c, 16);
        } else {
            return {};
        }
    }
    QByteArray hex;
    for (int i = 0; i < (ipv6 ? 4 : 1); ++i)
        hex += QByteArray::number(loadWord(bytes + i * 4), 16).rightJustified(8, '0').toUpper();
    return hex;
}

QHash<quint64, qint64> procSocketOwners(const QString &procRoot)
{
    QHash<quint64, qint64> owners;
#ifdef Q_OS_UNIX
    const QByteArray root = QFile::encodeName(procRoot);
    DIR *processes = ::opendir(root.constData());
    if (!processes)
        return owners;
    while (const dirent *process = ::readdir(processes)) {
        quint64 pid = 0;
        if (!parseDecimal64(process->d_name, pid))
            continue;
        const QByteArray fdFolder = root + '/' + process->d_name + "/fd";
        // Other users' processes keep their fd folders closed: they own no socket here.
        DIR *descriptors = ::opendir(fdFolder.constData());
        if (!descriptors)
            continue;
        while (const dirent *descriptor = ::readdir(descriptors)) {
            if (descriptor->d_name[0] == '.')
                continue;
            const QByteArray link = fdFolder + '/' + descriptor->d_name;
            char target[64];
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            if (length <= 0 || length >= static_cast<ssize_t>(sizeof target))
                continue;
            const std::string_view text(target, static_cast<std::size_t>(length));
            static constexpr std::string_view prefix = "socket:[";
            quint64 inode = 0;
            if (text.size() <= prefix.size() + 1 || text.substr(0, prefix.size()) != prefix ||
                text.back() != ']' ||
                !parseDecimal64(text.substr(prefix.size(), text.size() - prefix.size() - 1), inode) ||
                inode == 0)
                continue;
            auto it = owners.find(inode);
            if (it == owners.end())
                owners.insert(inode, static_cast<qint64>(pid));
            else if (static_cast<qint64>(pid) < *it)
                *it = static_cast<qint64>(pid);
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
#else
    Q_UNUSED(procRoot);
#endif
    return owners;
}

HostCollection<HostNetworkConnection> collectLinuxNetworkConnections(const LinuxHost &host)
{
    HostCollection<HostNetworkConnection> collection;
    collection.source = kProcNetSource;
    const QString root = host.procRoot();
    static const std::pair<ProcNetTable, const char *> tables[] = {{ProcNetTable::Tcp, "tcp"},
                                                                   {ProcNetTable::Tcp6, "tcp6"},
                                                                   {ProcNetTable::Udp, "udp"},
                                                                   {ProcNetTable::Udp6, "udp6"}};
    ProcNetRows rows;
    int readTables = 0;
    for (const auto &[table, name] : tables) {
        const QString path = root + QStringLiteral("/net/") + QLatin1String(name);
        // A kernel without IPv6 has no tcp6 and udp6: nothing to report.
        if (!QFile::exists(path))
            continue;
        QString error;
        const auto bytes = readProcFile(path, &error);
        if (!bytes) {
            collection.errors.append(QStringLiteral("cannot read ") + path + QStringLiteral(": ") + error);
            continue;
        }
        ++readTables;
        const int skippedBefore = rows.skippedLines;
        parseProcNetTable(*bytes, table, rows);
        if (rows.skippedLines > skippedBefore)
            collection.errors.append(QStringLiteral("%1 malformed line(s) skipped in %2")
                                         .arg(rows.skippedLines - skippedBefore)
                                         .arg(path));
    }
    if (readTables == 0) {
        collection.errors.append(QStringLiteral("no socket table readable under ") + root +
                                 QStringLiteral("/net"));
        return collection;
    }

    const QHash<quint64, qint64> owners = procSocketOwners(root);
    QHash<qint64, std::optional<QString>> names;
    for (qsizetype i = 0; i < rows.connections.size(); ++i) {
        const auto owner = owners.constFind(rows.inodes.at(i));
        if (rows.inodes.at(i) == 0 || owner == owners.constEnd())
            continue;
        HostNetworkConnection &connection = rows.connections[i];
        connection.processId = *owner;
        auto name = names.find(*owner);
        if (name == names.end()) {
            QString error;
            std::optional<QString> comm;
            if (const auto bytes =
                    readProcFile(root + u'/' + QString::number(*owner) + QStringLiteral("/comm"), &error)) {
                const QString text = QString::fromUtf8(*bytes).trimmed();
                if (!text.isEmpty())
                    comm = text;
            }
            name = names.insert(*owner, comm);
        }
        connection.processName = *name;
    }
    collection.items = std::move(rows.connections);
    return collection;
}

} // namespace kav::app
