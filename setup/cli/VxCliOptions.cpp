// Options of setup-cli.
#include "cli/VxCliOptions.h"

#include <filesystem>

#include "common/VxText.h"
#include "platform/VxPlatform.h"

namespace vx {

namespace {
// A folder answer as the user typed it, made absolute from the current folder.
std::string FolderAnswer(const std::string& text) {
  // A relative folder is made absolute from the current folder. If that fails it is kept as typed,
  // and an empty answer stays empty.
  std::string folder = NormalizePath(Trim(text));
  if (!folder.empty() && folder[0] != '/') {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(folder, ec);
    if (!ec) folder = absolute.string();
  }
  return folder;
}
}  // namespace

TVxCliArgs ParseCliArgs(const std::vector<std::string>& argv) {
  TVxCliArgs args;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& word = argv[i];
    // argv[0] is always a start-up parameter, even when it is "-h" or begins with "--".
    if (i > 0 && word == "-h") {
      args.options.help = true;
      continue;
    }
    // Words without a leading "--", single-dash ones other than "-h" included, go unchanged to the
    // updater's parameters.
    if (i == 0 || word.rfind("--", 0) != 0) {
      args.params.push_back(word);
      continue;
    }
    // Without '=', name is the whole word and value is empty.
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
    TVxCliOptions& o = args.options;
    // "--source=" with a blank value and a bare "--source" fall through to an error. "Internet" in
    // any case becomes "[INTERNET]". "--code=" with an empty value sets code to "".
    if (name == "--source" && !Trim(value).empty())
      o.source =
          SameText(Trim(value), "internet") ? std::string("[INTERNET]") : FolderAnswer(value);
    else if (name == "--code" && eq != std::string::npos)
      o.code = UpperAscii(Trim(value));
    else if (eq != std::string::npos && args.error.empty())
      args.error = "Opción no válida: " + word;
    else if (name == "--copy")
      o.copy = true;
    else if (name == "--no-copy")
      o.copy = false;
    else if (name == "--yes")
      o.yes = true;
    else if (name == "--start")
      o.start = true;
    else if (name == "--allow-reboot")
      o.allowReboot = true;
    else if (name == "--verbose")
      o.verbose = true;
    else if (name == "--help")
      o.help = true;
    else if (args.error.empty())
      args.error = "Opción no válida: " + word;
  }
  // help and error can both be set. RunSetupCli checks help first, so "--help" wins over a bad
  // option.
  return args;
}

std::string CliUsage() {
  return "Uso: setup-cli [opciones] [parámetros de inicio]\n"
         "Lee la configuración <carpeta del programa>/<nombre del programa>.ini.\n"
         "  --source=internet|<carpeta>  de dónde obtener las actualizaciones\n"
         "  --copy | --no-copy           copiar los paquetes a la carpeta de actualizaciones\n"
         "                               (por omisión: copiar)\n"
         "  --code=<código>              código de actualización\n"
         "  --yes                        continuar en las preguntas de confirmación\n"
         "  --start                      iniciar el programa al terminar\n"
         "  --allow-reboot               permitir el reinicio del sistema cuando haga falta\n"
         "  --verbose                    mostrar también los detalles\n"
         "  -h, --help                   mostrar esta ayuda\n"
         "Sin terminal, las preguntas se responden con estas opciones; una pregunta sin\n"
         "respuesta, o repetida tras una respuesta que no sirvió, termina con error.\n"
         "Estado de salida:\n"
         "  0  actualizado, o ya estaba en la última versión (también cuando el origen no\n"
         "     tiene versiones nuevas)\n"
         "  1  cancelado por el usuario (respuesta en el terminal, Ctrl+C o SIGTERM)\n"
         "  2  error, con su motivo: falta una versión de la cadena, un paquete dañado o con\n"
         "     otra contraseña, una carpeta que no existe, una pregunta sin respuesta, o\n"
         "     --start no ha podido iniciar el programa\n"
         "  3  parámetros de inicio o configuración no válidos (el motivo en la salida de\n"
         "     errores)\n"
         "  4  terminado sin actualizar: otra actualización del programa en curso, o\n"
         "     \"Cancelar\" al bloquear el programa (una línea dice cuál)\n"
         "La última línea es siempre \"Result: <código>\" (-2 con los estados 3 y 4).\n";
}

}  // namespace vx
