#pragma once
// Display widgets of link protection: the verdict card, its badge and category chips, the history
// row, the counters card, the domain record card and the row of an allowed or blocked domain. Each
// draws the record it is given and calls the callbacks it is given; none reads a provider.
#include "models/api/link_models.h"
#include "models/api/message_models.h"
#include "providers/url_provider.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace kav::app {

// The verdict colour: the accent ink for a safe verdict, else the threat level's colour.
QColor urlVerdictColor(bool isSafe, SeverityLevel level);
// "Safe", or the threat level's name ("Critical", "High", ... "Unknown").
QString urlSafetyLabel(bool isSafe, SeverityLevel level);
// The chip label and colour of a category.
QString urlCategoryLabel(UrlCategory category);
QColor urlCategoryColor(UrlCategory category);
// "1 threat detected", "3 threats detected".
QString threatCountText(qsizetype count);

class UrlSafetyBadge : public QWidget {
    Q_OBJECT
public:
    UrlSafetyBadge(bool isSafe, SeverityLevel level, QWidget *parent = nullptr);
};

class UrlCategoryChip : public QWidget {
    Q_OBJECT
public:
    explicit UrlCategoryChip(UrlCategory category, QWidget *parent = nullptr);
};

class UrlResultCard : public QWidget {
    Q_OBJECT
public:
    UrlResultCard(const UrlReputationResult &result, std::function<void()> onTap, QWidget *parent = nullptr);
};

class UrlHistoryItem : public QWidget {
    Q_OBJECT
public:
    UrlHistoryItem(const UrlCheckEntry &entry, std::function<void()> onTap, std::function<void()> onDelete,
                   QWidget *parent = nullptr);
    // The verdict's domain, else the entry link's host, else the link itself.
    static QString titleFor(const UrlCheckEntry &entry);
};

class UrlStatsCard : public QWidget {
    Q_OBJECT
public:
    explicit UrlStatsCard(const UrlStats &stats, QWidget *parent = nullptr);
};

class DomainDetailsCard : public QWidget {
    Q_OBJECT
public:
    explicit DomainDetailsCard(const DomainReputation &reputation, QWidget *parent = nullptr);
    static QColor scoreColor(int score); // accent from 70, amber from 40, else error
};

// One link found in a message: its domain (else the link) with a "SHORTENER" tag for shortened links,
// the full link and up to three categories; lime when harmless, red when malicious.
class UrlAnalysisCard : public QWidget {
    Q_OBJECT
public:
    explicit UrlAnalysisCard(const ExtractedUrl &url, QWidget *parent = nullptr);
};

class UrlListTile : public QWidget {
    Q_OBJECT
public:
    UrlListTile(const UrlListEntry &entry, std::function<void()> onRemove, QWidget *parent = nullptr);
};

} // namespace kav::app
