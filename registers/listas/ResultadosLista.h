#pragma once

// Modal results of the lookup lists besides QDialog::Accepted (a row was chosen) and
// QDialog::Rejected (closed): a row accepted with Shift+Enter.
inline constexpr int ResultadoSim = 3;
