/*
 * Turns a caught exception into reason text by rethrowing it into catch clauses ordered from
 * specific types to general.
 */
#include "components/BackgroundWork.h"

#include <new>
#include <system_error>

namespace qx770 {

QString WorkFailure(std::exception_ptr error) {
  try {
    // error must not be null: rethrowing an empty pointer is undefined.
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("out of memory");
  } catch (const std::system_error& e) {
    // What std::thread throws when the system has no thread to give.
    if (e.code() == std::errc::resource_unavailable_try_again)
      return QStringLiteral("no thread could be started (the system has none to spare)");
    return QString::fromLocal8Bit(e.what());
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  // Reached only for a thrown value not derived from std::exception, which carries no what().
  return QStringLiteral("an unexpected error");
}

}  // namespace qx770
