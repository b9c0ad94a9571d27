/*
 * Lists the parameters whose line AnsiCodec cannot represent. The name is the text before the
 * first '=', or the whole line when it has none.
 */
#include "lossyparams.h"

#include "ansicodec.h"
#include "projectparams.h"

QStringList ParamsNotInCodePage(const TProjectParams& params) {
    QStringList names;
    for (const QString& line : params.lines()) {
        if (AnsiCodec::representable(line))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        names << (eq < 0 ? line : line.left(eq));
    }
    return names;
}
