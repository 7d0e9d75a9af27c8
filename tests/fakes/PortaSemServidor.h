#pragma once

#include <QtGlobal>

// A loopback port that nothing listens on: a connection to it is refused.
quint16 PortaSemServidor();
