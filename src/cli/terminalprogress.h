#pragma once

#include <QString>

class QIODevice;

// Build progress on a text terminal. On a terminal one line is rewritten in place with the
// percentage of the build's steps and the current status; elsewhere (a pipe, a log file) every
// report is a line of its own; quiet shows nothing.
class TTerminalProgress {
public:
    enum class Mode { Quiet, Lines, SingleLine };

    // `total`: the build's step total (the percentage is position / total); `columns`: the
    // terminal's width for SingleLine (0 = unknown, taken as 80).
    TTerminalProgress(QIODevice* out, Mode mode, int total, int columns = 0);

    // One progress report of the build (status text, steps done before it).
    void report(const QString& status, int position);
    // Progress inside the current file: on a terminal the line shows the file's percentage
    // after its status; elsewhere nothing (a log gets one line per object).
    void reportContent(qint64 done, qint64 size);
    // Ends the updating line, so that later output starts on a line of its own.
    void finish();

    // position / total in whole percent, 0..100; 0 when total is not positive.
    static int percent(qint64 position, qint64 total);
    // `text` cut to at most `width` character cells (wide East Asian characters take two),
    // ending in "..." when cut.
    static QString fitToWidth(const QString& text, int width);
    // "[ 42%] status" with control characters of the status made blanks.
    static QString lineText(const QString& status, int percent);

private:
    void write(const QString& text);
    void writeLine(const QString& line);

    QIODevice* m_out;
    Mode m_mode;
    int m_total;
    int m_columns;
    bool m_lineOpen = false;
    QString m_status;
    int m_position = 0;
    int m_contentPercent = -1;
};
