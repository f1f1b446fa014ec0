#pragma once

#include <QByteArray>
#include <QString>

namespace pelomir::fuzz {

class ScriptedServer;

// What the fuzz targets do with one input, shared with the regression suite that replays
// their finds. Each returns an empty text when every promise held, otherwise what broke.

// The bytes of a picture file decoded as an import or a download holds them (holdPicture),
// then scaled to the sizes the picture boxes draw them at.
QString checkPicture(const QByteArray& bytes);

// Scripts the server with the answers the input describes (layout in http_fuzzer.cpp), then
// fetches the avatar through it as the download button does. The server must be the HTTP
// proxy of this process (see useAsProxy).
QString checkHttpAnswers(ScriptedServer& server, const QByteArray& input);

// Points every proxy variable libcurl reads at the server, so that no host name is looked up
// and nothing leaves the machine, whatever the answers redirect to.
void useAsProxy(const ScriptedServer& server);

// The decoders complain about damaged files on every input; this keeps them quiet.
void silenceQtMessages();

} // namespace pelomir::fuzz
