/*
 * Holds every fixed text of the upgrader in a table of one block per language and hands the texts
 * out by row number, in a language chosen for the whole process. SetUpgraderLanguage stores that
 * choice as an atomic ordinal, resolving wlAuto from the locale environment variables through
 * AutoLanguage. UpgraderLanguage, MessageBase and the one-argument LoadMessage all read the stored
 * ordinal, while the two-argument LoadMessage takes any language, wlAuto included, and leaves the
 * stored one alone. Until a language is set, texts come out in English. Rows keep their printf
 * placeholders and their own line breaks (some "\r", some "\n"), so filling them in and converting
 * breaks are left to the caller; a row number or language outside the table yields an empty
 * string.
 */
#include "upgrade/UpgraderMessages.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace cb::upgrade {

namespace {

// The blocks of the 23 languages, in the order of TNetUpgraderLanguage
// (wlEnglish first); each holds the same messages with the same printf
// placeholders in the same order. Message base + n is row n of a block.
const char* const kTexts[kUpgraderLanguages][kUpgraderMessages] = {
    // wlEnglish
    {
        "Application update wizard",
        "Downloading files...",
        "Download completed!",
        "Current file",
        "All files",
        "Downloading file from",
        "File size: %.1f Kb",
        "Transfer rate: %.1f Kb/s",
        "Estimated time left: %d:%.2d:%.2d",
        "Downloading %d of %d",
        "The %s update has been successfully downloaded.\r\rPress the OK button to install the update and restart the "
        "program.",
        "Enter password",
        "User Name",
        "Password",
        "&Yes",
        "&No",
        "&OK",
        "&Cancel",
        "&Next >",
        "&Later",
        "Warning",
        "Error",
        "Preparing. . .",
        "A newer version of %s is available.\n%s\nDo you want to update your version with the latest one?",
        "Newer version not found. You actually are\rusing most recent version of this program.",
        "File which contains upgrade information was not found on developer's site.",
        "Host %s unreachable.\r\rPlease check your Internet connection and\rtry to upgrade this software again later.",
        "The update is not completed.\rWould you like to abort upgrading?",
        "File %s not found or inaccessible.\r\rTry to skip this file and continue upgrade?",
        "Access to remote file \"%s\" is password protected.\n\nPlease enter your username and password (received "
        "after registration) to continue software upgrade.",
        "Can't store downloaded file to hard disk.\rContinue application upgrade?",
        "Connection with remote server lost.\r\rPlease restore connection and try to\rupgrade this software again "
        "later.",
        "File %s is larger than its server announced.\r\rTry to skip this file and continue upgrade?",
        "File %s is larger than %d MB, the most an update file may be.\r\rTry to skip this file and continue upgrade?",
        "File %s is not the file the update lists: its SHA-256 checksum differs.\r\rTry to skip this file and continue "
        "upgrade?",
        "File %s came over a connection that is not secure (http), and the update lists no SHA-256 checksum for it, so "
        "it is not used.\r\rTry to skip this file and continue upgrade?",
        "A newer version of %s is available, but its description came over a connection that is not secure (http), so "
        "nothing is downloaded.\r\rThe address to use for it begins with https: %s",
        "The update's address %s is not a web address (http:// or https://), so it is not opened.",
        "The update's description at %s redirects to %s, a connection that is not secure (http), so it is not read and "
        "nothing is downloaded.",
        "File %s redirects to %s, a connection that is not secure (http), so it is not downloaded.\r\rTry to skip this "
        "file and continue upgrade?",
        "Every file of the %s update was skipped, so there is nothing to install and the program stays as it is.",
        "The %s update has been downloaded without these files, which were skipped: %s.\r\rPress the OK button to "
        "install the rest of the update and restart the program.",
        "The %s update lists two files of the same name, %s, which would take one place beside the program, so nothing "
        "is downloaded.",
        "The %s update is a setup to run, but it lists %d files in place of one, so nothing is downloaded.",
        "The %s update lists a file named %s, a name the upgrade program keeps for its own files, so nothing is "
        "downloaded.",
        "The %s update could not be installed:\r\r%s\r\rThe program stays as it was. The update is offered again the "
        "next time the program starts.",
        "File %s was changed or removed after it was downloaded, so the %s update is not installed and the program "
        "stays as it is.",
    },
    // wlRussian
    {
        "Мастер обновления приложения",
        "Загрузка файлов...",
        "Загрузка завершена!",
        "Текущий файл",
        "Все файлы",
        "Загрузка файла с",
        "Размер файла: %.1f КБ",
        "Скорость передачи: %.1f КБ/с",
        "Осталось примерно: %d:%.2d:%.2d",
        "Загрузка %d из %d",
        "Обновление %s успешно загружено.\r\rНажмите кнопку OK, чтобы установить обновление и перезапустить программу.",
        "Введите пароль",
        "Имя пользователя",
        "Пароль",
        "&Да",
        "&Нет",
        "&OK",
        "&Отмена",
        "&Далее >",
        "&Позже",
        "Предупреждение",
        "Ошибка",
        "Подготовка. . .",
        "Доступна новая версия %s.\n%s\nОбновить вашу версию до последней?",
        "Новая версия не найдена. Вы уже используете\rпоследнюю версию этой программы.",
        "Файл со сведениями об обновлении не найден на сайте разработчика.",
        "Узел %s недоступен.\r\rПроверьте подключение к Интернету и\rпопробуйте обновить программу позже.",
        "Обновление не завершено.\rПрервать обновление?",
        "Файл %s не найден или недоступен.\r\rПропустить этот файл и продолжить обновление?",
        "Доступ к файлу \"%s\" на сервере защищён паролем.\n\nВведите имя пользователя и пароль (полученные при "
        "регистрации), чтобы продолжить обновление программы.",
        "Не удаётся сохранить загруженный файл на диск.\rПродолжить обновление приложения?",
        "Соединение с сервером потеряно.\r\rВосстановите соединение и попробуйте\rобновить программу позже.",
        "Файл %s больше, чем объявил его сервер.\r\rПропустить этот файл и продолжить обновление?",
        "Файл %s больше %d МБ — наибольшего размера файла обновления.\r\rПропустить этот файл и продолжить обновление?",
        "Файл %s не тот, что указан в обновлении: его контрольная сумма SHA-256 не совпадает.\r\rПропустить этот файл "
        "и продолжить обновление?",
        "Файл %s получен по незащищённому соединению (http), а контрольная сумма SHA-256 для него в обновлении не "
        "указана, поэтому он не используется.\r\rПропустить этот файл и продолжить обновление?",
        "Доступна новая версия %s, но её описание получено по незащищённому соединению (http), поэтому ничего не "
        "загружается.\r\rАдрес для него должен начинаться с https: %s",
        "Адрес обновления %s не является веб-адресом (http:// или https://), поэтому он не открывается.",
        "Описание обновления по адресу %s перенаправляет на %s — незащищённое соединение (http), поэтому оно не "
        "читается и ничего не загружается.",
        "Файл %s перенаправляется на %s — незащищённое соединение (http), поэтому он не загружается.\r\rПропустить "
        "этот файл и продолжить обновление?",
        "Все файлы обновления %s были пропущены, поэтому устанавливать нечего и программа остаётся без изменений.",
        "Обновление %s загружено без следующих файлов, которые были пропущены: %s.\r\rНажмите кнопку OK, чтобы "
        "установить остальную часть обновления и перезапустить программу.",
        "Обновление %s содержит два файла с одинаковым именем %s, которые заняли бы одно место рядом с программой, "
        "поэтому ничего не загружается.",
        "Обновление %s — это программа установки, но в нём указано файлов: %d вместо одного, поэтому ничего не "
        "загружается.",
        "Обновление %s содержит файл с именем %s; это имя программа обновления оставляет для своих файлов, поэтому "
        "ничего не загружается.",
        "Не удалось установить обновление %s:\r\r%s\r\rПрограмма осталась прежней. Обновление будет предложено снова "
        "при следующем запуске программы.",
        "Файл %s был изменён или удалён после загрузки, поэтому обновление %s не устанавливается и программа остаётся "
        "прежней.",
    },
    // wlGerman
    {
        "Assistent zur Programmaktualisierung",
        "Dateien werden heruntergeladen...",
        "Download abgeschlossen!",
        "Aktuelle Datei",
        "Alle Dateien",
        "Datei wird heruntergeladen von",
        "Dateigröße: %.1f KB",
        "Übertragungsrate: %.1f KB/s",
        "Geschätzte Restzeit: %d:%.2d:%.2d",
        "Datei %d von %d wird heruntergeladen",
        "Die Aktualisierung von %s wurde erfolgreich heruntergeladen.\r\rKlicken Sie auf OK, um die Aktualisierung zu "
        "installieren und das Programm neu zu starten.",
        "Kennwort eingeben",
        "Benutzername",
        "Kennwort",
        "&Ja",
        "&Nein",
        "&OK",
        "&Abbrechen",
        "&Weiter >",
        "&Später",
        "Warnung",
        "Fehler",
        "Vorbereitung. . .",
        "Eine neuere Version von %s ist verfügbar.\n%s\nMöchten Sie Ihre Version auf die neueste aktualisieren?",
        "Keine neuere Version gefunden. Sie verwenden bereits\rdie neueste Version dieses Programms.",
        "Die Datei mit den Aktualisierungsinformationen wurde auf der Website des Herstellers nicht gefunden.",
        "Host %s ist nicht erreichbar.\r\rBitte prüfen Sie Ihre Internetverbindung und\rversuchen Sie die "
        "Aktualisierung später erneut.",
        "Die Aktualisierung ist nicht abgeschlossen.\rMöchten Sie die Aktualisierung abbrechen?",
        "Datei %s wurde nicht gefunden oder ist nicht zugänglich.\r\rDiese Datei überspringen und die Aktualisierung "
        "fortsetzen?",
        "Der Zugriff auf die Datei \"%s\" auf dem Server ist kennwortgeschützt.\n\nBitte geben Sie Ihren Benutzernamen "
        "und Ihr Kennwort (die Sie bei der Registrierung erhalten haben) ein, um die Aktualisierung fortzusetzen.",
        "Die heruntergeladene Datei kann nicht auf der Festplatte gespeichert werden.\rAktualisierung des Programms "
        "fortsetzen?",
        "Die Verbindung zum Server wurde unterbrochen.\r\rBitte stellen Sie die Verbindung wieder her und\rversuchen "
        "Sie die Aktualisierung später erneut.",
        "Datei %s ist größer, als ihr Server angekündigt hat.\r\rDiese Datei überspringen und die Aktualisierung "
        "fortsetzen?",
        "Datei %s ist größer als %d MB, die Höchstgröße einer Aktualisierungsdatei.\r\rDiese Datei überspringen und "
        "die Aktualisierung fortsetzen?",
        "Datei %s ist nicht die Datei, die die Aktualisierung nennt: ihre SHA-256-Prüfsumme weicht ab.\r\rDiese Datei "
        "überspringen und die Aktualisierung fortsetzen?",
        "Datei %s kam über eine ungesicherte Verbindung (http), und die Aktualisierung nennt keine SHA-256-Prüfsumme "
        "für sie; sie wird daher nicht verwendet.\r\rDiese Datei überspringen und die Aktualisierung fortsetzen?",
        "Eine neuere Version von %s ist verfügbar, aber ihre Beschreibung kam über eine ungesicherte Verbindung "
        "(http); daher wird nichts heruntergeladen.\r\rDie zu verwendende Adresse beginnt mit https: %s",
        "Die Adresse der Aktualisierung %s ist keine Webadresse (http:// oder https://) und wird daher nicht geöffnet.",
        "Die Beschreibung der Aktualisierung unter %s leitet auf %s weiter, eine ungesicherte Verbindung (http); sie "
        "wird daher nicht gelesen, und nichts wird heruntergeladen.",
        "Datei %s wird auf %s weitergeleitet, eine ungesicherte Verbindung (http); sie wird daher nicht "
        "heruntergeladen.\r\rDiese Datei überspringen und die Aktualisierung fortsetzen?",
        "Alle Dateien der Aktualisierung von %s wurden übersprungen; es gibt daher nichts zu installieren, und das "
        "Programm bleibt, wie es ist.",
        "Die Aktualisierung von %s wurde ohne diese übersprungenen Dateien heruntergeladen: %s.\r\rKlicken Sie auf OK, "
        "um den Rest der Aktualisierung zu installieren und das Programm neu zu starten.",
        "Das Update von %s nennt zwei Dateien mit demselben Namen, %s, die denselben Platz neben dem Programm "
        "einnehmen würden; daher wird nichts heruntergeladen.",
        "Das Update von %s ist ein auszuführendes Setup, nennt aber %d Dateien statt einer; daher wird nichts "
        "heruntergeladen.",
        "Das Update von %s nennt eine Datei namens %s, einen Namen, den das Aktualisierungsprogramm für seine eigenen "
        "Dateien verwendet, daher wird nichts heruntergeladen.",
        "Die Aktualisierung von %s konnte nicht installiert werden:\r\r%s\r\rDas Programm bleibt, wie es war. Die "
        "Aktualisierung wird beim nächsten Programmstart erneut angeboten.",
        "Die Datei %s wurde nach dem Herunterladen geändert oder entfernt, daher wird die Aktualisierung von %s nicht "
        "installiert und das Programm bleibt, wie es ist.",
    },
    // wlFrench
    {
        "Assistant de mise à jour de l'application",
        "Téléchargement des fichiers...",
        "Téléchargement terminé !",
        "Fichier en cours",
        "Tous les fichiers",
        "Téléchargement du fichier depuis",
        "Taille du fichier : %.1f Ko",
        "Vitesse de transfert : %.1f Ko/s",
        "Temps restant estimé : %d:%.2d:%.2d",
        "Téléchargement %d sur %d",
        "La mise à jour de %s a été téléchargée.\r\rCliquez sur OK pour installer la mise à jour et redémarrer le "
        "programme.",
        "Saisir le mot de passe",
        "Nom d'utilisateur",
        "Mot de passe",
        "&Oui",
        "&Non",
        "&OK",
        "&Annuler",
        "&Suivant >",
        "&Plus tard",
        "Avertissement",
        "Erreur",
        "Préparation. . .",
        "Une nouvelle version de %s est disponible.\n%s\nVoulez-vous mettre à jour votre version avec la plus récente "
        "?",
        "Aucune version plus récente n'a été trouvée. Vous utilisez déjà\rla version la plus récente de ce programme.",
        "Le fichier contenant les informations de mise à jour est introuvable sur le site de l'éditeur.",
        "L'hôte %s est inaccessible.\r\rVérifiez votre connexion Internet et\rréessayez de mettre à jour ce logiciel "
        "plus tard.",
        "La mise à jour n'est pas terminée.\rVoulez-vous l'interrompre ?",
        "Le fichier %s est introuvable ou inaccessible.\r\rIgnorer ce fichier et poursuivre la mise à jour ?",
        "L'accès au fichier distant \"%s\" est protégé par un mot de passe.\n\nSaisissez le nom d'utilisateur et le "
        "mot de passe (reçus lors de l'inscription) pour poursuivre la mise à jour du logiciel.",
        "Impossible d'enregistrer le fichier téléchargé sur le disque.\rPoursuivre la mise à jour de l'application ?",
        "La connexion au serveur distant a été perdue.\r\rRétablissez la connexion et réessayez\rde mettre à jour ce "
        "logiciel plus tard.",
        "Le fichier %s est plus grand que ce que son serveur a annoncé.\r\rIgnorer ce fichier et poursuivre la mise à "
        "jour ?",
        "Le fichier %s dépasse %d Mo, la taille maximale d'un fichier de mise à jour.\r\rIgnorer ce fichier et "
        "poursuivre la mise à jour ?",
        "Le fichier %s n'est pas celui qu'indique la mise à jour : sa somme de contrôle SHA-256 diffère.\r\rIgnorer ce "
        "fichier et poursuivre la mise à jour ?",
        "Le fichier %s est arrivé par une connexion non sécurisée (http) et la mise à jour n'indique aucune somme de "
        "contrôle SHA-256 pour lui ; il n'est donc pas utilisé.\r\rIgnorer ce fichier et poursuivre la mise à jour ?",
        "Une nouvelle version de %s est disponible, mais sa description est arrivée par une connexion non sécurisée "
        "(http) ; rien n'est donc téléchargé.\r\rL'adresse à utiliser commence par « https » : %s",
        "L'adresse de la mise à jour %s n'est pas une adresse web (http:// ou https://) ; elle n'est donc pas ouverte.",
        "La description de la mise à jour à l'adresse %s redirige vers %s, une connexion non sécurisée (http) ; elle "
        "n'est donc pas lue et rien n'est téléchargé.",
        "Le fichier %s redirige vers %s, une connexion non sécurisée (http) ; il n'est donc pas téléchargé.\r\rIgnorer "
        "ce fichier et poursuivre la mise à jour ?",
        "Tous les fichiers de la mise à jour de %s ont été ignorés ; il n'y a donc rien à installer et le programme "
        "reste tel quel.",
        "La mise à jour de %s a été téléchargée sans ces fichiers, qui ont été ignorés : %s.\r\rCliquez sur OK pour "
        "installer le reste de la mise à jour et redémarrer le programme.",
        "La mise à jour de %s indique deux fichiers du même nom, %s, qui prendraient la même place à côté du programme "
        "; rien n'est donc téléchargé.",
        "La mise à jour de %s est un programme d'installation, mais elle indique %d fichiers au lieu d'un ; rien n'est "
        "donc téléchargé.",
        "La mise à jour de %s contient un fichier nommé %s, un nom que le programme de mise à jour réserve à ses "
        "propres fichiers ; rien n'est donc téléchargé.",
        "La mise à jour de %s n'a pas pu être installée :\r\r%s\r\rLe programme reste tel qu'il était. La mise à jour "
        "sera proposée de nouveau au prochain démarrage du programme.",
        "Le fichier %s a été modifié ou supprimé après son téléchargement ; la mise à jour de %s n'est donc pas "
        "installée et le programme reste tel qu'il est.",
    },
    // wlSpanish
    {
        "Asistente de actualización de la aplicación",
        "Descargando archivos...",
        "¡Descarga completada!",
        "Archivo actual",
        "Todos los archivos",
        "Descargando archivo de",
        "Tamaño del archivo: %.1f KB",
        "Velocidad de transferencia: %.1f KB/s",
        "Tiempo restante estimado: %d:%.2d:%.2d",
        "Descargando %d de %d",
        "La actualización de %s se ha descargado correctamente.\r\rPulse el botón Aceptar para instalar la "
        "actualización y reiniciar el programa.",
        "Introduzca la contraseña",
        "Nombre de usuario",
        "Contraseña",
        "&Sí",
        "&No",
        "&Aceptar",
        "&Cancelar",
        "&Siguiente >",
        "&Más tarde",
        "Advertencia",
        "Error",
        "Preparando. . .",
        "Hay disponible una versión más reciente de %s.\n%s\n¿Desea actualizar su versión a la más reciente?",
        "No se encontró ninguna versión más reciente. Ya está\rusando la versión más reciente de este programa.",
        "No se encontró en el sitio del desarrollador el archivo con la información de actualización.",
        "No se puede acceder al servidor %s.\r\rCompruebe su conexión a Internet e\rintente actualizar este programa "
        "más tarde.",
        "La actualización no ha terminado.\r¿Desea cancelar la actualización?",
        "No se encontró el archivo %s o no se puede acceder a él.\r\r¿Omitir este archivo y continuar la "
        "actualización?",
        "El acceso al archivo remoto \"%s\" está protegido con contraseña.\n\nIntroduzca su nombre de usuario y "
        "contraseña (recibidos al registrarse) para continuar la actualización.",
        "No se puede guardar el archivo descargado en el disco.\r¿Continuar la actualización de la aplicación?",
        "Se perdió la conexión con el servidor remoto.\r\rRestablezca la conexión e intente\ractualizar este programa "
        "más tarde.",
        "El archivo %s es más grande de lo que anunció su servidor.\r\r¿Omitir este archivo y continuar la "
        "actualización?",
        "El archivo %s supera los %d MB, el tamaño máximo de un archivo de actualización.\r\r¿Omitir este archivo y "
        "continuar la actualización?",
        "El archivo %s no es el que indica la actualización: su suma de comprobación SHA-256 no coincide.\r\r¿Omitir "
        "este archivo y continuar la actualización?",
        "El archivo %s llegó por una conexión no segura (http) y la actualización no indica ninguna suma de "
        "comprobación SHA-256 para él, así que no se usa.\r\r¿Omitir este archivo y continuar la actualización?",
        "Hay disponible una versión más reciente de %s, pero su descripción llegó por una conexión no segura (http), "
        "así que no se descarga nada.\r\rLa dirección que debe usarse empieza por https: %s",
        "La dirección de la actualización %s no es una dirección web (http:// o https://), así que no se abre.",
        "La descripción de la actualización en %s redirige a %s, una conexión no segura (http), así que no se lee y no "
        "se descarga nada.",
        "El archivo %s redirige a %s, una conexión no segura (http), así que no se descarga.\r\r¿Omitir este archivo y "
        "continuar la actualización?",
        "Se omitieron todos los archivos de la actualización de %s, así que no hay nada que instalar y el programa "
        "queda como estaba.",
        "La actualización de %s se ha descargado sin estos archivos, que se omitieron: %s.\r\rPulse el botón Aceptar "
        "para instalar el resto de la actualización y reiniciar el programa.",
        "La actualización de %s indica dos archivos con el mismo nombre, %s, que ocuparían el mismo lugar junto al "
        "programa, por lo que no se descarga nada.",
        "La actualización de %s es un instalador, pero indica %d archivos en lugar de uno, por lo que no se descarga "
        "nada.",
        "La actualización de %s incluye un archivo llamado %s, un nombre que el programa de actualización reserva para "
        "sus propios archivos, por lo que no se descarga nada.",
        "No se pudo instalar la actualización de %s:\r\r%s\r\rEl programa sigue como estaba. La actualización se "
        "ofrecerá de nuevo la próxima vez que se inicie el programa.",
        "El archivo %s se modificó o se eliminó después de descargarse, por lo que la actualización de %s no se "
        "instala y el programa sigue como está.",
    },
    // wlPortuguese
    {
        "Assistente de atualização da aplicação",
        "A transferir ficheiros...",
        "Transferência concluída!",
        "Ficheiro atual",
        "Todos os ficheiros",
        "A transferir ficheiro de",
        "Tamanho do ficheiro: %.1f KB",
        "Taxa de transferência: %.1f KB/s",
        "Tempo restante estimado: %d:%.2d:%.2d",
        "A transferir %d de %d",
        "A atualização de %s foi transferida com êxito.\r\rPrima o botão OK para instalar a atualização e reiniciar o "
        "programa.",
        "Introduza a palavra-passe",
        "Nome de utilizador",
        "Palavra-passe",
        "&Sim",
        "&Não",
        "&OK",
        "&Cancelar",
        "&Seguinte >",
        "Mais &tarde",
        "Aviso",
        "Erro",
        "A preparar. . .",
        "Está disponível uma versão mais recente de %s.\n%s\nPretende atualizar a sua versão para a mais recente?",
        "Não foi encontrada uma versão mais recente. Já está\ra utilizar a versão mais recente deste programa.",
        "O ficheiro com as informações de atualização não foi encontrado no site do programador.",
        "O anfitrião %s está inacessível.\r\rVerifique a sua ligação à Internet e\rtente atualizar este programa mais "
        "tarde.",
        "A atualização não está concluída.\rPretende cancelar a atualização?",
        "O ficheiro %s não foi encontrado ou está inacessível.\r\rIgnorar este ficheiro e continuar a atualização?",
        "O acesso ao ficheiro remoto \"%s\" está protegido por palavra-passe.\n\nIntroduza o nome de utilizador e a "
        "palavra-passe (recebidos no registo) para continuar a atualização.",
        "Não é possível guardar o ficheiro transferido no disco.\rContinuar a atualização da aplicação?",
        "A ligação ao servidor remoto perdeu-se.\r\rReponha a ligação e tente\ratualizar este programa mais tarde.",
        "O ficheiro %s é maior do que o seu servidor anunciou.\r\rIgnorar este ficheiro e continuar a atualização?",
        "O ficheiro %s tem mais de %d MB, o tamanho máximo de um ficheiro de atualização.\r\rIgnorar este ficheiro e "
        "continuar a atualização?",
        "O ficheiro %s não é o que a atualização indica: o seu valor de verificação SHA-256 é diferente.\r\rIgnorar "
        "este ficheiro e continuar a atualização?",
        "O ficheiro %s chegou por uma ligação não segura (http) e a atualização não indica nenhum valor de verificação "
        "SHA-256 para ele, pelo que não é utilizado.\r\rIgnorar este ficheiro e continuar a atualização?",
        "Está disponível uma versão mais recente de %s, mas a sua descrição chegou por uma ligação não segura (http), "
        "pelo que nada é transferido.\r\rO endereço a utilizar começa por https: %s",
        "O endereço da atualização %s não é um endereço web (http:// ou https://), pelo que não é aberto.",
        "A descrição da atualização em %s redireciona para %s, uma ligação não segura (http), pelo que não é lida e "
        "nada é transferido.",
        "O ficheiro %s redireciona para %s, uma ligação não segura (http), pelo que não é transferido.\r\rIgnorar este "
        "ficheiro e continuar a atualização?",
        "Todos os ficheiros da atualização de %s foram ignorados, pelo que não há nada para instalar e o programa fica "
        "como estava.",
        "A atualização de %s foi transferida sem estes ficheiros, que foram ignorados: %s.\r\rPrima o botão OK para "
        "instalar o resto da atualização e reiniciar o programa.",
        "A actualização de %s indica dois ficheiros com o mesmo nome, %s, que ocupariam o mesmo lugar junto ao "
        "programa, pelo que nada é transferido.",
        "A actualização de %s é um programa de instalação, mas indica %d ficheiros em vez de um, pelo que nada é "
        "transferido.",
        "A actualização de %s indica um ficheiro chamado %s, um nome que o programa de actualização reserva para os "
        "seus próprios ficheiros, pelo que nada é transferido.",
        "Não foi possível instalar a actualização de %s:\r\r%s\r\rO programa fica como estava. A actualização será "
        "oferecida de novo no próximo arranque do programa.",
        "O ficheiro %s foi alterado ou removido depois de transferido, pelo que a actualização de %s não é instalada e "
        "o programa fica como está.",
    },
    // wlPortugueseBrazilian
    {
        "Assistente de atualização do aplicativo",
        "Baixando arquivos...",
        "Download concluído!",
        "Arquivo atual",
        "Todos os arquivos",
        "Baixando arquivo de",
        "Tamanho do arquivo: %.1f KB",
        "Taxa de transferência: %.1f KB/s",
        "Tempo restante estimado: %d:%.2d:%.2d",
        "Baixando %d de %d",
        "A atualização de %s foi baixada com sucesso.\r\rClique no botão OK para instalar a atualização e reiniciar o "
        "programa.",
        "Digite a senha",
        "Nome de usuário",
        "Senha",
        "&Sim",
        "&Não",
        "&OK",
        "&Cancelar",
        "&Avançar >",
        "Mais &tarde",
        "Aviso",
        "Erro",
        "Preparando. . .",
        "Uma versão mais recente de %s está disponível.\n%s\nDeseja atualizar sua versão para a mais recente?",
        "Nenhuma versão mais recente encontrada. Você já está\rusando a versão mais recente deste programa.",
        "O arquivo com as informações de atualização não foi encontrado no site do desenvolvedor.",
        "O host %s está inacessível.\r\rVerifique sua conexão com a Internet e\rtente atualizar este programa mais "
        "tarde.",
        "A atualização não foi concluída.\rDeseja cancelar a atualização?",
        "O arquivo %s não foi encontrado ou está inacessível.\r\rIgnorar este arquivo e continuar a atualização?",
        "O acesso ao arquivo remoto \"%s\" é protegido por senha.\n\nDigite seu nome de usuário e sua senha (recebidos "
        "no cadastro) para continuar a atualização.",
        "Não é possível salvar o arquivo baixado no disco.\rContinuar a atualização do aplicativo?",
        "A conexão com o servidor remoto foi perdida.\r\rRestabeleça a conexão e tente\ratualizar este programa mais "
        "tarde.",
        "O arquivo %s é maior do que o servidor anunciou.\r\rIgnorar este arquivo e continuar a atualização?",
        "O arquivo %s tem mais de %d MB, o tamanho máximo de um arquivo de atualização.\r\rIgnorar este arquivo e "
        "continuar a atualização?",
        "O arquivo %s não é o que a atualização indica: a soma de verificação SHA-256 dele é diferente.\r\rIgnorar "
        "este arquivo e continuar a atualização?",
        "O arquivo %s chegou por uma conexão não segura (http) e a atualização não indica nenhuma soma de verificação "
        "SHA-256 para ele; por isso ele não é usado.\r\rIgnorar este arquivo e continuar a atualização?",
        "Uma versão mais recente de %s está disponível, mas a descrição dela chegou por uma conexão não segura (http); "
        "por isso nada é baixado.\r\rO endereço a usar começa com https: %s",
        "O endereço da atualização %s não é um endereço web (http:// ou https://); por isso ele não é aberto.",
        "A descrição da atualização em %s redireciona para %s, uma conexão não segura (http); por isso ela não é lida "
        "e nada é baixado.",
        "O arquivo %s redireciona para %s, uma conexão não segura (http); por isso ele não é baixado.\r\rIgnorar este "
        "arquivo e continuar a atualização?",
        "Todos os arquivos da atualização de %s foram ignorados; por isso não há nada para instalar e o programa "
        "continua como estava.",
        "A atualização de %s foi baixada sem estes arquivos, que foram ignorados: %s.\r\rClique no botão OK para "
        "instalar o restante da atualização e reiniciar o programa.",
        "A atualização de %s indica dois arquivos com o mesmo nome, %s, que ocupariam o mesmo lugar ao lado do "
        "programa, por isso nada é baixado.",
        "A atualização de %s é um instalador, mas indica %d arquivos em vez de um, por isso nada é baixado.",
        "A atualização de %s lista um arquivo chamado %s, um nome que o programa de atualização reserva para seus "
        "próprios arquivos, por isso nada é baixado.",
        "Não foi possível instalar a atualização de %s:\r\r%s\r\rO programa continua como estava. A atualização será "
        "oferecida novamente na próxima vez que o programa for iniciado.",
        "O arquivo %s foi alterado ou removido depois de baixado, por isso a atualização de %s não é instalada e o "
        "programa continua como está.",
    },
    // wlItalian
    {
        "Procedura guidata di aggiornamento dell'applicazione",
        "Download dei file in corso...",
        "Download completato!",
        "File corrente",
        "Tutti i file",
        "Download del file da",
        "Dimensione del file: %.1f KB",
        "Velocità di trasferimento: %.1f KB/s",
        "Tempo residuo stimato: %d:%.2d:%.2d",
        "Download %d di %d",
        "L'aggiornamento di %s è stato scaricato correttamente.\r\rFare clic su OK per installare l'aggiornamento e "
        "riavviare il programma.",
        "Immettere la password",
        "Nome utente",
        "Password",
        "&Sì",
        "&No",
        "&OK",
        "&Annulla",
        "&Avanti >",
        "&Più tardi",
        "Avviso",
        "Errore",
        "Preparazione. . .",
        "È disponibile una versione più recente di %s.\n%s\nAggiornare la versione in uso alla più recente?",
        "Nessuna versione più recente trovata. Si sta già\rusando la versione più recente di questo programma.",
        "Il file con le informazioni di aggiornamento non è stato trovato sul sito dello sviluppatore.",
        "L'host %s non è raggiungibile.\r\rControllare la connessione a Internet e\rriprovare ad aggiornare il "
        "programma più tardi.",
        "L'aggiornamento non è completato.\rInterrompere l'aggiornamento?",
        "Il file %s non è stato trovato o non è accessibile.\r\rSaltare questo file e continuare l'aggiornamento?",
        "L'accesso al file remoto \"%s\" è protetto da password.\n\nImmettere nome utente e password (ricevuti con la "
        "registrazione) per continuare l'aggiornamento del programma.",
        "Impossibile salvare su disco il file scaricato.\rContinuare l'aggiornamento dell'applicazione?",
        "La connessione con il server remoto si è interrotta.\r\rRipristinare la connessione e riprovare\rad "
        "aggiornare il programma più tardi.",
        "Il file %s è più grande di quanto annunciato dal suo server.\r\rSaltare questo file e continuare "
        "l'aggiornamento?",
        "Il file %s supera i %d MB, la dimensione massima di un file di aggiornamento.\r\rSaltare questo file e "
        "continuare l'aggiornamento?",
        "Il file %s non è quello indicato dall'aggiornamento: il suo checksum SHA-256 è diverso.\r\rSaltare questo "
        "file e continuare l'aggiornamento?",
        "Il file %s è arrivato tramite una connessione non sicura (http) e l'aggiornamento non indica alcun checksum "
        "SHA-256 per esso, quindi non viene usato.\r\rSaltare questo file e continuare l'aggiornamento?",
        "È disponibile una versione più recente di %s, ma la sua descrizione è arrivata tramite una connessione non "
        "sicura (http), quindi non viene scaricato nulla.\r\rL'indirizzo da usare inizia con https: %s",
        "L'indirizzo dell'aggiornamento %s non è un indirizzo web (http:// o https://), quindi non viene aperto.",
        "La descrizione dell'aggiornamento all'indirizzo %s reindirizza a %s, una connessione non sicura (http), "
        "quindi non viene letta e non viene scaricato nulla.",
        "Il file %s reindirizza a %s, una connessione non sicura (http), quindi non viene scaricato.\r\rSaltare questo "
        "file e continuare l'aggiornamento?",
        "Tutti i file dell'aggiornamento di %s sono stati saltati, quindi non c'è nulla da installare e il programma "
        "resta com'è.",
        "L'aggiornamento di %s è stato scaricato senza questi file, che sono stati saltati: %s.\r\rFare clic su OK per "
        "installare il resto dell'aggiornamento e riavviare il programma.",
        "L'aggiornamento di %s elenca due file con lo stesso nome, %s, che occuperebbero lo stesso posto accanto al "
        "programma, quindi non viene scaricato nulla.",
        "L'aggiornamento di %s è un programma di installazione, ma elenca %d file invece di uno, quindi non viene "
        "scaricato nulla.",
        "L'aggiornamento di %s elenca un file di nome %s, un nome che il programma di aggiornamento riserva ai propri "
        "file, quindi non viene scaricato nulla.",
        "Non è stato possibile installare l'aggiornamento di %s:\r\r%s\r\rIl programma resta com'era. L'aggiornamento "
        "verrà proposto di nuovo al prossimo avvio del programma.",
        "Il file %s è stato modificato o rimosso dopo il download, quindi l'aggiornamento di %s non viene installato e "
        "il programma resta com'è.",
    },
    // wlDutch
    {
        "Wizard voor het bijwerken van de toepassing",
        "Bestanden downloaden...",
        "Download voltooid!",
        "Huidig bestand",
        "Alle bestanden",
        "Bestand downloaden van",
        "Bestandsgrootte: %.1f kB",
        "Overdrachtssnelheid: %.1f kB/s",
        "Geschatte resterende tijd: %d:%.2d:%.2d",
        "Bestand %d van %d downloaden",
        "De update van %s is gedownload.\r\rKlik op OK om de update te installeren en het programma opnieuw te "
        "starten.",
        "Wachtwoord invoeren",
        "Gebruikersnaam",
        "Wachtwoord",
        "&Ja",
        "&Nee",
        "&OK",
        "&Annuleren",
        "&Volgende >",
        "&Later",
        "Waarschuwing",
        "Fout",
        "Voorbereiden. . .",
        "Er is een nieuwere versie van %s beschikbaar.\n%s\nWilt u uw versie bijwerken naar de nieuwste?",
        "Geen nieuwere versie gevonden. U gebruikt al\rde nieuwste versie van dit programma.",
        "Het bestand met de update-informatie is niet gevonden op de website van de ontwikkelaar.",
        "Host %s is onbereikbaar.\r\rControleer uw internetverbinding en\rprobeer dit programma later opnieuw bij te "
        "werken.",
        "De update is niet voltooid.\rWilt u het bijwerken afbreken?",
        "Bestand %s is niet gevonden of niet toegankelijk.\r\rDit bestand overslaan en doorgaan met bijwerken?",
        "De toegang tot het externe bestand \"%s\" is met een wachtwoord beveiligd.\n\nVoer uw gebruikersnaam en "
        "wachtwoord in (ontvangen na registratie) om door te gaan met bijwerken.",
        "Het gedownloade bestand kan niet op de schijf worden opgeslagen.\rDoorgaan met het bijwerken van de "
        "toepassing?",
        "De verbinding met de externe server is verbroken.\r\rHerstel de verbinding en probeer\rdit programma later "
        "opnieuw bij te werken.",
        "Bestand %s is groter dan de server ervan aankondigde.\r\rDit bestand overslaan en doorgaan met bijwerken?",
        "Bestand %s is groter dan %d MB, de maximale grootte van een updatebestand.\r\rDit bestand overslaan en "
        "doorgaan met bijwerken?",
        "Bestand %s is niet het bestand dat de update noemt: de SHA-256-controlesom wijkt af.\r\rDit bestand overslaan "
        "en doorgaan met bijwerken?",
        "Bestand %s kwam via een onbeveiligde verbinding (http) en de update noemt er geen SHA-256-controlesom voor, "
        "dus het wordt niet gebruikt.\r\rDit bestand overslaan en doorgaan met bijwerken?",
        "Er is een nieuwere versie van %s beschikbaar, maar de beschrijving ervan kwam via een onbeveiligde verbinding "
        "(http), dus er wordt niets gedownload.\r\rHet te gebruiken adres begint met https: %s",
        "Het adres van de update %s is geen webadres (http:// of https://) en wordt daarom niet geopend.",
        "De beschrijving van de update op %s verwijst door naar %s, een onbeveiligde verbinding (http), dus ze wordt "
        "niet gelezen en er wordt niets gedownload.",
        "Bestand %s verwijst door naar %s, een onbeveiligde verbinding (http), dus het wordt niet gedownload.\r\rDit "
        "bestand overslaan en doorgaan met bijwerken?",
        "Alle bestanden van de update van %s zijn overgeslagen, dus er is niets te installeren en het programma blijft "
        "zoals het is.",
        "De update van %s is gedownload zonder deze bestanden, die zijn overgeslagen: %s.\r\rKlik op OK om de rest van "
        "de update te installeren en het programma opnieuw te starten.",
        "De update van %s noemt twee bestanden met dezelfde naam, %s, die dezelfde plaats naast het programma zouden "
        "innemen, dus er wordt niets gedownload.",
        "De update van %s is een installatieprogramma, maar noemt %d bestanden in plaats van één, dus er wordt niets "
        "gedownload.",
        "De update van %s noemt een bestand met de naam %s, een naam die het updateprogramma voor zijn eigen bestanden "
        "gebruikt, dus er wordt niets gedownload.",
        "De update van %s kon niet worden geïnstalleerd:\r\r%s\r\rHet programma blijft zoals het was. De update wordt "
        "opnieuw aangeboden wanneer het programma de volgende keer start.",
        "Het bestand %s is na het downloaden gewijzigd of verwijderd, dus de update van %s wordt niet geïnstalleerd en "
        "het programma blijft zoals het is.",
    },
    // wlDanish
    {
        "Guide til opdatering af programmet",
        "Henter filer...",
        "Overførslen er fuldført!",
        "Aktuel fil",
        "Alle filer",
        "Henter fil fra",
        "Filstørrelse: %.1f KB",
        "Overførselshastighed: %.1f KB/s",
        "Anslået resterende tid: %d:%.2d:%.2d",
        "Henter %d af %d",
        "Opdateringen af %s er hentet.\r\rKlik på OK for at installere opdateringen og genstarte programmet.",
        "Indtast adgangskode",
        "Brugernavn",
        "Adgangskode",
        "&Ja",
        "&Nej",
        "&OK",
        "&Annuller",
        "&Næste >",
        "&Senere",
        "Advarsel",
        "Fejl",
        "Forbereder. . .",
        "Der findes en nyere version af %s.\n%s\nVil du opdatere din version til den nyeste?",
        "Der blev ikke fundet en nyere version. Du bruger allerede\rden nyeste version af dette program.",
        "Filen med opdateringsoplysninger blev ikke fundet på udviklerens websted.",
        "Værten %s kan ikke nås.\r\rKontrollér din internetforbindelse, og\rprøv at opdatere programmet igen senere.",
        "Opdateringen er ikke fuldført.\rVil du afbryde opdateringen?",
        "Filen %s blev ikke fundet eller er ikke tilgængelig.\r\rSpring denne fil over og fortsæt opdateringen?",
        "Adgang til fjernfilen \"%s\" er beskyttet med adgangskode.\n\nIndtast dit brugernavn og din adgangskode "
        "(modtaget ved registreringen) for at fortsætte opdateringen.",
        "Den hentede fil kan ikke gemmes på disken.\rFortsæt opdateringen af programmet?",
        "Forbindelsen til fjernserveren blev afbrudt.\r\rGenopret forbindelsen, og prøv\rat opdatere programmet igen "
        "senere.",
        "Filen %s er større, end dens server oplyste.\r\rSpring denne fil over og fortsæt opdateringen?",
        "Filen %s er større end %d MB, den største størrelse en opdateringsfil må have.\r\rSpring denne fil over og "
        "fortsæt opdateringen?",
        "Filen %s er ikke den fil, opdateringen angiver: dens SHA-256-kontrolsum er forskellig.\r\rSpring denne fil "
        "over og fortsæt opdateringen?",
        "Filen %s kom via en usikret forbindelse (http), og opdateringen angiver ingen SHA-256-kontrolsum for den, så "
        "den bruges ikke.\r\rSpring denne fil over og fortsæt opdateringen?",
        "Der findes en nyere version af %s, men dens beskrivelse kom via en usikret forbindelse (http), så intet "
        "hentes.\r\rAdressen, der skal bruges, begynder med https: %s",
        "Opdateringens adresse %s er ikke en webadresse (http:// eller https://), så den åbnes ikke.",
        "Opdateringens beskrivelse på %s viderestiller til %s, en usikret forbindelse (http), så den læses ikke, og "
        "intet hentes.",
        "Filen %s viderestiller til %s, en usikret forbindelse (http), så den hentes ikke.\r\rSpring denne fil over og "
        "fortsæt opdateringen?",
        "Alle filer i opdateringen af %s blev sprunget over, så der er intet at installere, og programmet forbliver, "
        "som det er.",
        "Opdateringen af %s er hentet uden disse filer, som blev sprunget over: %s.\r\rKlik på OK for at installere "
        "resten af opdateringen og genstarte programmet.",
        "Opdateringen af %s angiver to filer med samme navn, %s, som ville tage samme plads ved siden af programmet, "
        "så intet hentes.",
        "Opdateringen af %s er et installationsprogram, men angiver %d filer i stedet for én, så intet hentes.",
        "Opdateringen af %s angiver en fil med navnet %s, et navn som opdateringsprogrammet bruger til sine egne "
        "filer, så intet hentes.",
        "Opdateringen af %s kunne ikke installeres:\r\r%s\r\rProgrammet forbliver, som det var. Opdateringen tilbydes "
        "igen, næste gang programmet starter.",
        "Filen %s blev ændret eller fjernet efter hentningen, så opdateringen af %s installeres ikke, og programmet "
        "forbliver, som det er.",
    },
    // wlSwedish
    {
        "Guide för uppdatering av programmet",
        "Hämtar filer...",
        "Hämtningen är klar!",
        "Aktuell fil",
        "Alla filer",
        "Hämtar fil från",
        "Filstorlek: %.1f kB",
        "Överföringshastighet: %.1f kB/s",
        "Beräknad återstående tid: %d:%.2d:%.2d",
        "Hämtar %d av %d",
        "Uppdateringen av %s har hämtats.\r\rKlicka på OK för att installera uppdateringen och starta om programmet.",
        "Ange lösenord",
        "Användarnamn",
        "Lösenord",
        "&Ja",
        "&Nej",
        "&OK",
        "&Avbryt",
        "&Nästa >",
        "&Senare",
        "Varning",
        "Fel",
        "Förbereder. . .",
        "En nyare version av %s finns tillgänglig.\n%s\nVill du uppdatera din version till den senaste?",
        "Ingen nyare version hittades. Du använder redan\rden senaste versionen av programmet.",
        "Filen med uppdateringsinformation hittades inte på utvecklarens webbplats.",
        "Värden %s kan inte nås.\r\rKontrollera din internetanslutning och\rförsök uppdatera programmet igen senare.",
        "Uppdateringen är inte klar.\rVill du avbryta uppdateringen?",
        "Filen %s hittades inte eller är inte åtkomlig.\r\rHoppa över filen och fortsätta uppdateringen?",
        "Åtkomsten till fjärrfilen \"%s\" är lösenordsskyddad.\n\nAnge ditt användarnamn och lösenord (som du fick vid "
        "registreringen) för att fortsätta uppdateringen.",
        "Den hämtade filen kan inte sparas på disken.\rFortsätta uppdateringen av programmet?",
        "Anslutningen till fjärrservern bröts.\r\rÅterställ anslutningen och försök\ruppdatera programmet igen senare.",
        "Filen %s är större än dess server angav.\r\rHoppa över filen och fortsätta uppdateringen?",
        "Filen %s är större än %d MB, den största storlek en uppdateringsfil får ha.\r\rHoppa över filen och fortsätta "
        "uppdateringen?",
        "Filen %s är inte den fil som uppdateringen anger: dess SHA-256-kontrollsumma skiljer sig.\r\rHoppa över filen "
        "och fortsätta uppdateringen?",
        "Filen %s kom via en osäker anslutning (http) och uppdateringen anger ingen SHA-256-kontrollsumma för den, så "
        "den används inte.\r\rHoppa över filen och fortsätta uppdateringen?",
        "En nyare version av %s finns tillgänglig, men dess beskrivning kom via en osäker anslutning (http), så inget "
        "hämtas.\r\rAdressen som ska användas börjar med https: %s",
        "Uppdateringens adress %s är ingen webbadress (http:// eller https://), så den öppnas inte.",
        "Uppdateringens beskrivning på %s omdirigerar till %s, en osäker anslutning (http), så den läses inte och "
        "inget hämtas.",
        "Filen %s omdirigerar till %s, en osäker anslutning (http), så den hämtas inte.\r\rHoppa över filen och "
        "fortsätta uppdateringen?",
        "Alla filer i uppdateringen av %s hoppades över, så det finns inget att installera och programmet förblir som "
        "det är.",
        "Uppdateringen av %s har hämtats utan dessa filer, som hoppades över: %s.\r\rKlicka på OK för att installera "
        "resten av uppdateringen och starta om programmet.",
        "Uppdateringen av %s anger två filer med samma namn, %s, som skulle ta samma plats bredvid programmet, så "
        "ingenting hämtas.",
        "Uppdateringen av %s är ett installationsprogram, men anger %d filer i stället för en, så ingenting hämtas.",
        "Uppdateringen av %s listar en fil med namnet %s, ett namn som uppdateringsprogrammet använder för sina egna "
        "filer, så ingenting laddas ned.",
        "Uppdateringen av %s kunde inte installeras:\r\r%s\r\rProgrammet förblir som det var. Uppdateringen erbjuds "
        "igen nästa gång programmet startar.",
        "Filen %s ändrades eller togs bort efter att den hämtats, så uppdateringen av %s installeras inte och "
        "programmet förblir som det är.",
    },
    // wlChineseTraditional
    {
        "應用程式更新精靈",
        "正在下載檔案...",
        "下載完成！",
        "目前檔案",
        "所有檔案",
        "下載來源",
        "檔案大小：%.1f KB",
        "傳輸速率：%.1f KB/s",
        "預估剩餘時間：%d:%.2d:%.2d",
        "正在下載第 %d 個，共 %d 個",
        "%s 的更新已下載完成。\r\r請按「確定」按鈕安裝更新並重新啟動程式。",
        "輸入密碼",
        "使用者名稱",
        "密碼",
        "是(&Y)",
        "否(&N)",
        "確定(&O)",
        "取消(&C)",
        "下一步(&N) >",
        "稍後(&L)",
        "警告",
        "錯誤",
        "準備中. . .",
        "%s 有較新的版本可用。\n%s\n要將您的版本更新為最新版本嗎？",
        "找不到較新的版本。您目前使用的\r已是本程式的最新版本。",
        "在開發者網站上找不到包含更新資訊的檔案。",
        "無法連線到主機 %s。\r\r請檢查您的網際網路連線，\r稍後再嘗試更新本軟體。",
        "更新尚未完成。\r要中止更新嗎？",
        "找不到檔案 %s 或無法存取。\r\r要略過此檔案並繼續更新嗎？",
        "存取遠端檔案「%s」需要密碼。\n\n請輸入您的使用者名稱和密碼（註冊後取得）以繼續更新軟體。",
        "無法將下載的檔案儲存到硬碟。\r要繼續更新應用程式嗎？",
        "與遠端伺服器的連線已中斷。\r\r請恢復連線，\r稍後再嘗試更新本軟體。",
        "檔案 %s 比其伺服器宣告的大小還大。\r\r要略過此檔案並繼續更新嗎？",
        "檔案 %s 超過 %d MB，即更新檔案的大小上限。\r\r要略過此檔案並繼續更新嗎？",
        "檔案 %s 不是更新所列的檔案：其 SHA-256 總和檢查碼不符。\r\r要略過此檔案並繼續更新嗎？",
        "檔案 %s 是經由不安全的連線（http）傳來的，且更新未列出其 SHA-256 "
        "總和檢查碼，因此不予使用。\r\r要略過此檔案並繼續更新嗎？",
        "%s 有較新的版本可用，但其說明是經由不安全的連線（http）傳來的，因此不會下載任何內容。\r\r應使用的位址以 https "
        "開頭：%s",
        "更新的位址 %s 不是網址（http:// 或 https://），因此不會開啟。",
        "位於 %s 的更新說明會重新導向至 %s，這是不安全的連線（http），因此不會讀取它，也不會下載任何內容。",
        "檔案 %s 會重新導向至 %s，這是不安全的連線（http），因此不會下載。\r\r要略過此檔案並繼續更新嗎？",
        "%s 更新的所有檔案都已略過，因此沒有可安裝的內容，程式維持不變。",
        "%s 的更新已下載，但不含下列已略過的檔案：%s。\r\r請按「確定」按鈕安裝其餘更新並重新啟動程式。",
        "%s 更新列出了兩個同名的檔案 %s，它們會佔用程式旁的同一個位置，因此不會下載任何檔案。",
        "%s 更新是要執行的安裝程式，但它列出了 %d 個檔案而不是一個，因此不會下載任何檔案。",
        "%s 更新列出名為 %s 的檔案，此名稱由更新程式保留給自己的檔案使用，因此不會下載任何檔案。",
        "無法安裝 %s 的更新：\r\r%s\r\r程式維持原狀。下次啟動程式時會再次提供此更新。",
        "檔案 %s 在下載後已被變更或移除，因此不會安裝 %s 的更新，程式維持原狀。",
    },
    // wlChineseSimplified
    {
        "应用程序更新向导",
        "正在下载文件...",
        "下载完成！",
        "当前文件",
        "所有文件",
        "下载来源",
        "文件大小：%.1f KB",
        "传输速率：%.1f KB/s",
        "预计剩余时间：%d:%.2d:%.2d",
        "正在下载第 %d 个，共 %d 个",
        "%s 的更新已成功下载。\r\r请按“确定”按钮安装更新并重新启动程序。",
        "输入密码",
        "用户名",
        "密码",
        "是(&Y)",
        "否(&N)",
        "确定(&O)",
        "取消(&C)",
        "下一步(&N) >",
        "稍后(&L)",
        "警告",
        "错误",
        "正在准备. . .",
        "%s 有更新的版本可用。\n%s\n是否将您的版本更新为最新版本？",
        "未找到更新的版本。您正在使用的\r已是本程序的最新版本。",
        "在开发者网站上未找到包含升级信息的文件。",
        "无法访问主机 %s。\r\r请检查您的 Internet 连接，\r稍后再尝试升级本软件。",
        "更新尚未完成。\r是否中止升级？",
        "未找到文件 %s 或无法访问。\r\r是否跳过此文件并继续升级？",
        "访问远程文件“%s”需要密码。\n\n请输入您的用户名和密码（注册后获得）以继续升级软件。",
        "无法将下载的文件保存到硬盘。\r是否继续升级应用程序？",
        "与远程服务器的连接已断开。\r\r请恢复连接，\r稍后再尝试升级本软件。",
        "文件 %s 比其服务器声明的大小更大。\r\r是否跳过此文件并继续升级？",
        "文件 %s 超过 %d MB，即更新文件的最大大小。\r\r是否跳过此文件并继续升级？",
        "文件 %s 不是更新所列的文件：其 SHA-256 校验和不一致。\r\r是否跳过此文件并继续升级？",
        "文件 %s 是通过不安全的连接（http）传来的，且更新未列出其 SHA-256 "
        "校验和，因此不予使用。\r\r是否跳过此文件并继续升级？",
        "%s 有更新的版本可用，但其说明是通过不安全的连接（http）传来的，因此不会下载任何内容。\r\r应使用的地址以 https "
        "开头：%s",
        "更新的地址 %s 不是网址（http:// 或 https://），因此不会打开。",
        "位于 %s 的更新说明会重定向到 %s，这是不安全的连接（http），因此不会读取它，也不会下载任何内容。",
        "文件 %s 会重定向到 %s，这是不安全的连接（http），因此不会下载。\r\r是否跳过此文件并继续升级？",
        "%s 更新的所有文件都已跳过，因此没有可安装的内容，程序保持不变。",
        "%s 的更新已下载，但不含以下已跳过的文件：%s。\r\r请按“确定”按钮安装其余更新并重新启动程序。",
        "%s 更新列出了两个同名的文件 %s，它们会占用程序旁的同一个位置，因此不会下载任何文件。",
        "%s 更新是要运行的安装程序，但它列出了 %d 个文件而不是一个，因此不会下载任何文件。",
        "%s 更新列出了名为 %s 的文件，此名称由更新程序保留给自己的文件使用，因此不会下载任何文件。",
        "无法安装 %s 的更新：\r\r%s\r\r程序保持原样。下次启动程序时将再次提供此更新。",
        "文件 %s 在下载后已被更改或删除，因此不会安装 %s 的更新，程序保持原样。",
    },
    // wlEstonian
    {
        "Rakenduse uuendamise viisard",
        "Failide allalaadimine...",
        "Allalaadimine on lõpetatud!",
        "Praegune fail",
        "Kõik failid",
        "Faili allalaadimine asukohast",
        "Faili suurus: %.1f kB",
        "Edastuskiirus: %.1f kB/s",
        "Eeldatav järelejäänud aeg: %d:%.2d:%.2d",
        "Allalaadimine: %d / %d",
        "Rakenduse %s uuendus on edukalt alla laaditud.\r\rUuenduse paigaldamiseks ja programmi taaskäivitamiseks "
        "vajutage nuppu OK.",
        "Sisestage parool",
        "Kasutajanimi",
        "Parool",
        "&Jah",
        "&Ei",
        "&OK",
        "&Loobu",
        "&Edasi >",
        "&Hiljem",
        "Hoiatus",
        "Viga",
        "Ettevalmistamine. . .",
        "Saadaval on rakenduse %s uuem versioon.\n%s\nKas soovite oma versiooni uusimaks uuendada?",
        "Uuemat versiooni ei leitud. Te kasutate juba\rselle programmi uusimat versiooni.",
        "Uuenduse teabega faili ei leitud arendaja veebisaidilt.",
        "Host %s ei ole kättesaadav.\r\rKontrollige internetiühendust ja\rproovige tarkvara hiljem uuesti uuendada.",
        "Uuendus ei ole lõpetatud.\rKas soovite uuendamise katkestada?",
        "Faili %s ei leitud või see pole kättesaadav.\r\rKas jätta see fail vahele ja jätkata uuendamist?",
        "Juurdepääs kaugfailile \"%s\" on parooliga kaitstud.\n\nTarkvara uuendamise jätkamiseks sisestage oma "
        "kasutajanimi ja parool (saadud registreerimisel).",
        "Allalaaditud faili ei saa kettale salvestada.\rKas jätkata rakenduse uuendamist?",
        "Ühendus kaugserveriga katkes.\r\rTaastage ühendus ja proovige\rtarkvara hiljem uuesti uuendada.",
        "Fail %s on suurem, kui selle server teatas.\r\rKas jätta see fail vahele ja jätkata uuendamist?",
        "Fail %s on suurem kui %d MB, mis on uuendusfaili suurim lubatud suurus.\r\rKas jätta see fail vahele ja "
        "jätkata uuendamist?",
        "Fail %s ei ole uuenduses loetletud fail: selle SHA-256 kontrollsumma erineb.\r\rKas jätta see fail vahele ja "
        "jätkata uuendamist?",
        "Fail %s saabus turvamata ühenduse (http) kaudu ja uuendus ei loetle selle SHA-256 kontrollsummat, seega seda "
        "ei kasutata.\r\rKas jätta see fail vahele ja jätkata uuendamist?",
        "Saadaval on rakenduse %s uuem versioon, kuid selle kirjeldus saabus turvamata ühenduse (http) kaudu, seega "
        "midagi alla ei laadita.\r\rKasutatav aadress algab https-iga: %s",
        "Uuenduse aadress %s ei ole veebiaadress (http:// või https://), seega seda ei avata.",
        "Uuenduse kirjeldus aadressil %s suunab edasi aadressile %s, mis on turvamata ühendus (http), seega seda ei "
        "loeta ja midagi alla ei laadita.",
        "Fail %s suunab edasi aadressile %s, mis on turvamata ühendus (http), seega seda alla ei laadita.\r\rKas jätta "
        "see fail vahele ja jätkata uuendamist?",
        "Rakenduse %s uuenduse kõik failid jäeti vahele, seega pole midagi paigaldada ja programm jääb samaks.",
        "Rakenduse %s uuendus on alla laaditud ilma nende failideta, mis jäeti vahele: %s.\r\rUuenduse ülejäänud osa "
        "paigaldamiseks ja programmi taaskäivitamiseks vajutage nuppu OK.",
        "%s uuendus loetleb kaks sama nimega faili, %s, mis võtaksid programmi kõrval sama koha, seega midagi ei "
        "laadita alla.",
        "%s uuendus on käivitatav paigaldusprogramm, kuid loetleb ühe asemel %d faili, seega midagi ei laadita alla.",
        "%s uuendus loetleb faili nimega %s, mille nime hoiab uuendusprogramm oma failide jaoks, seega midagi ei "
        "laadita alla.",
        "Rakenduse %s uuendust ei saanud paigaldada:\r\r%s\r\rProgramm jääb samaks. Uuendust pakutakse uuesti "
        "programmi järgmisel käivitamisel.",
        "Faili %s muudeti või see eemaldati pärast allalaadimist, seega rakenduse %s uuendust ei paigaldata ja "
        "programm jääb samaks.",
    },
    // wlUkrainian
    {
        "Майстер оновлення програми",
        "Завантаження файлів...",
        "Завантаження завершено!",
        "Поточний файл",
        "Усі файли",
        "Завантаження файлу з",
        "Розмір файлу: %.1f КБ",
        "Швидкість передавання: %.1f КБ/с",
        "Залишилося приблизно: %d:%.2d:%.2d",
        "Завантаження %d з %d",
        "Оновлення %s успішно завантажено.\r\rНатисніть кнопку OK, щоб установити оновлення й перезапустити програму.",
        "Введіть пароль",
        "Ім'я користувача",
        "Пароль",
        "&Так",
        "&Ні",
        "&OK",
        "&Скасувати",
        "&Далі >",
        "&Пізніше",
        "Попередження",
        "Помилка",
        "Підготовка. . .",
        "Доступна новіша версія %s.\n%s\nОновити вашу версію до найновішої?",
        "Новішої версії не знайдено. Ви вже використовуєте\rнайновішу версію цієї програми.",
        "Файл з відомостями про оновлення не знайдено на сайті розробника.",
        "Вузол %s недоступний.\r\rПеревірте з'єднання з Інтернетом і\rспробуйте оновити програму пізніше.",
        "Оновлення не завершено.\rПерервати оновлення?",
        "Файл %s не знайдено або він недоступний.\r\rПропустити цей файл і продовжити оновлення?",
        "Доступ до віддаленого файлу \"%s\" захищено паролем.\n\nВведіть ім'я користувача та пароль (отримані під час "
        "реєстрації), щоб продовжити оновлення програми.",
        "Не вдається зберегти завантажений файл на диск.\rПродовжити оновлення програми?",
        "З'єднання з віддаленим сервером втрачено.\r\rВідновіть з'єднання і спробуйте\rоновити програму пізніше.",
        "Файл %s більший, ніж оголосив його сервер.\r\rПропустити цей файл і продовжити оновлення?",
        "Файл %s більший за %d МБ — найбільший розмір файлу оновлення.\r\rПропустити цей файл і продовжити оновлення?",
        "Файл %s не той, що вказаний в оновленні: його контрольна сума SHA-256 не збігається.\r\rПропустити цей файл і "
        "продовжити оновлення?",
        "Файл %s отримано через незахищене з'єднання (http), а контрольну суму SHA-256 для нього в оновленні не "
        "вказано, тому він не використовується.\r\rПропустити цей файл і продовжити оновлення?",
        "Доступна новіша версія %s, але її опис отримано через незахищене з'єднання (http), тому нічого не "
        "завантажується.\r\rАдреса, яку слід використовувати, починається з https: %s",
        "Адреса оновлення %s не є веб-адресою (http:// або https://), тому вона не відкривається.",
        "Опис оновлення за адресою %s переспрямовує на %s — незахищене з'єднання (http), тому його не прочитано і "
        "нічого не завантажується.",
        "Файл %s переспрямовується на %s — незахищене з'єднання (http), тому він не завантажується.\r\rПропустити цей "
        "файл і продовжити оновлення?",
        "Усі файли оновлення %s було пропущено, тому встановлювати нічого і програма залишається без змін.",
        "Оновлення %s завантажено без таких файлів, які було пропущено: %s.\r\rНатисніть кнопку OK, щоб установити "
        "решту оновлення й перезапустити програму.",
        "Оновлення %s містить два файли з однаковою назвою %s, які зайняли б одне місце поруч із програмою, тому "
        "нічого не завантажується.",
        "Оновлення %s — це програма встановлення, але в ньому вказано файлів: %d замість одного, тому нічого не "
        "завантажується.",
        "Оновлення %s містить файл з іменем %s; це ім'я програма оновлення залишає для своїх файлів, тому нічого не "
        "завантажується.",
        "Не вдалося встановити оновлення %s:\r\r%s\r\rПрограма залишилася без змін. Оновлення буде запропоновано знову "
        "під час наступного запуску програми.",
        "Файл %s було змінено або видалено після завантаження, тому оновлення %s не встановлюється і програма "
        "залишається без змін.",
    },
    // wlCzech
    {
        "Průvodce aktualizací aplikace",
        "Stahování souborů...",
        "Stahování dokončeno!",
        "Aktuální soubor",
        "Všechny soubory",
        "Stahování souboru z",
        "Velikost souboru: %.1f kB",
        "Přenosová rychlost: %.1f kB/s",
        "Odhadovaný zbývající čas: %d:%.2d:%.2d",
        "Stahování %d z %d",
        "Aktualizace aplikace %s byla úspěšně stažena.\r\rStisknutím tlačítka OK aktualizaci nainstalujete a program "
        "restartujete.",
        "Zadejte heslo",
        "Uživatelské jméno",
        "Heslo",
        "&Ano",
        "&Ne",
        "&OK",
        "&Zrušit",
        "&Další >",
        "&Později",
        "Upozornění",
        "Chyba",
        "Příprava. . .",
        "Je k dispozici novější verze aplikace %s.\n%s\nChcete svou verzi aktualizovat na nejnovější?",
        "Novější verze nebyla nalezena. Již používáte\rnejnovější verzi tohoto programu.",
        "Soubor s informacemi o aktualizaci nebyl na webu vývojáře nalezen.",
        "Hostitel %s není dostupný.\r\rZkontrolujte připojení k internetu a\rzkuste program aktualizovat později.",
        "Aktualizace není dokončena.\rChcete aktualizaci přerušit?",
        "Soubor %s nebyl nalezen nebo není přístupný.\r\rPřeskočit tento soubor a pokračovat v aktualizaci?",
        "Přístup ke vzdálenému souboru \"%s\" je chráněn heslem.\n\nZadejte uživatelské jméno a heslo (získané při "
        "registraci), abyste mohli v aktualizaci pokračovat.",
        "Stažený soubor nelze uložit na disk.\rPokračovat v aktualizaci aplikace?",
        "Spojení se vzdáleným serverem bylo ztraceno.\r\rObnovte spojení a zkuste\rprogram aktualizovat později.",
        "Soubor %s je větší, než ohlásil jeho server.\r\rPřeskočit tento soubor a pokračovat v aktualizaci?",
        "Soubor %s je větší než %d MB, což je největší povolená velikost souboru aktualizace.\r\rPřeskočit tento "
        "soubor a pokračovat v aktualizaci?",
        "Soubor %s není soubor uvedený v aktualizaci: jeho kontrolní součet SHA-256 se liší.\r\rPřeskočit tento soubor "
        "a pokračovat v aktualizaci?",
        "Soubor %s přišel nezabezpečeným spojením (http) a aktualizace pro něj neuvádí kontrolní součet SHA-256, proto "
        "se nepoužije.\r\rPřeskočit tento soubor a pokračovat v aktualizaci?",
        "Je k dispozici novější verze aplikace %s, ale její popis přišel nezabezpečeným spojením (http), proto se nic "
        "nestahuje.\r\rAdresa, kterou je třeba použít, začíná https: %s",
        "Adresa aktualizace %s není webová adresa (http:// nebo https://), proto se neotevře.",
        "Popis aktualizace na adrese %s přesměrovává na %s, nezabezpečené spojení (http), proto se nečte a nic se "
        "nestahuje.",
        "Soubor %s přesměrovává na %s, nezabezpečené spojení (http), proto se nestáhne.\r\rPřeskočit tento soubor a "
        "pokračovat v aktualizaci?",
        "Všechny soubory aktualizace aplikace %s byly přeskočeny, proto není co instalovat a program zůstává beze "
        "změny.",
        "Aktualizace aplikace %s byla stažena bez těchto souborů, které byly přeskočeny: %s.\r\rStisknutím tlačítka OK "
        "nainstalujete zbytek aktualizace a program restartujete.",
        "Aktualizace %s uvádí dva soubory se stejným názvem, %s, které by zabraly stejné místo vedle programu, proto "
        "se nic nestahuje.",
        "Aktualizace %s je instalační program, ale uvádí %d souborů místo jednoho, proto se nic nestahuje.",
        "Aktualizace %s uvádí soubor s názvem %s, který si aktualizační program vyhrazuje pro vlastní soubory, proto "
        "se nic nestahuje.",
        "Aktualizaci %s se nepodařilo nainstalovat:\r\r%s\r\rProgram zůstává, jak byl. Aktualizace bude znovu "
        "nabídnuta při příštím spuštění programu.",
        "Soubor %s byl po stažení změněn nebo odstraněn, proto se aktualizace %s neinstaluje a program zůstává, jak "
        "je.",
    },
    // wlHungarian
    {
        "Alkalmazásfrissítő varázsló",
        "Fájlok letöltése...",
        "A letöltés befejeződött!",
        "Aktuális fájl",
        "Összes fájl",
        "Fájl letöltése innen:",
        "Fájlméret: %.1f KB",
        "Átviteli sebesség: %.1f KB/s",
        "Becsült hátralévő idő: %d:%.2d:%.2d",
        "Letöltés: %d / %d",
        "A(z) %s frissítése sikeresen letöltődött.\r\rA frissítés telepítéséhez és a program újraindításához "
        "kattintson az OK gombra.",
        "Jelszó megadása",
        "Felhasználónév",
        "Jelszó",
        "&Igen",
        "&Nem",
        "&OK",
        "&Mégse",
        "&Tovább >",
        "&Később",
        "Figyelmeztetés",
        "Hiba",
        "Előkészítés. . .",
        "A(z) %s újabb verziója érhető el.\n%s\nSzeretné a verzióját a legújabbra frissíteni?",
        "Nem található újabb verzió. Már a program\rlegújabb verzióját használja.",
        "A frissítési adatokat tartalmazó fájl nem található a fejlesztő webhelyén.",
        "A(z) %s gazdagép nem érhető el.\r\rEllenőrizze az internetkapcsolatot, és\rpróbálja meg később frissíteni a "
        "programot.",
        "A frissítés nem fejeződött be.\rMegszakítja a frissítést?",
        "A(z) %s fájl nem található vagy nem érhető el.\r\rKihagyja ezt a fájlt, és folytatja a frissítést?",
        "A(z) \"%s\" távoli fájl elérése jelszóval védett.\n\nA frissítés folytatásához adja meg a felhasználónevét és "
        "a jelszavát (amelyet a regisztrációkor kapott).",
        "A letöltött fájl nem menthető a lemezre.\rFolytatja az alkalmazás frissítését?",
        "Megszakadt a kapcsolat a távoli kiszolgálóval.\r\rÁllítsa helyre a kapcsolatot, és próbálja\rmeg később "
        "frissíteni a programot.",
        "A(z) %s fájl nagyobb, mint amekkorát a kiszolgálója jelzett.\r\rKihagyja ezt a fájlt, és folytatja a "
        "frissítést?",
        "A(z) %s fájl nagyobb %d MB-nál, ami egy frissítőfájl legnagyobb mérete.\r\rKihagyja ezt a fájlt, és folytatja "
        "a frissítést?",
        "A(z) %s fájl nem az, amelyet a frissítés megad: az SHA-256 ellenőrzőösszege eltér.\r\rKihagyja ezt a fájlt, "
        "és folytatja a frissítést?",
        "A(z) %s fájl nem biztonságos kapcsolaton (http) érkezett, és a frissítés nem ad meg hozzá SHA-256 "
        "ellenőrzőösszeget, ezért nem használható.\r\rKihagyja ezt a fájlt, és folytatja a frissítést?",
        "A(z) %s újabb verziója érhető el, de a leírása nem biztonságos kapcsolaton (http) érkezett, ezért semmi sem "
        "töltődik le.\r\rA használandó cím https-sel kezdődik: %s",
        "A frissítés címe, %s, nem webcím (http:// vagy https://), ezért nem nyílik meg.",
        "A frissítés leírása a(z) %s címen a(z) %s címre irányít át, amely nem biztonságos kapcsolat (http), ezért nem "
        "olvasható be, és semmi sem töltődik le.",
        "A(z) %s fájl a(z) %s címre irányít át, amely nem biztonságos kapcsolat (http), ezért nem töltődik "
        "le.\r\rKihagyja ezt a fájlt, és folytatja a frissítést?",
        "A(z) %s frissítésének minden fájlja ki lett hagyva, ezért nincs mit telepíteni, és a program változatlan "
        "marad.",
        "A(z) %s frissítése letöltődött a következő, kihagyott fájlok nélkül: %s.\r\rA frissítés többi részének "
        "telepítéséhez és a program újraindításához kattintson az OK gombra.",
        "A(z) %s frissítése két azonos nevű fájlt sorol fel (%s), amelyek ugyanazt a helyet foglalnák el a program "
        "mellett, ezért semmi sem töltődik le.",
        "A(z) %s frissítése egy futtatandó telepítő, de egy helyett %d fájlt sorol fel, ezért semmi sem töltődik le.",
        "A(z) %s frissítése egy %s nevű fájlt sorol fel; ezt a nevet a frissítőprogram a saját fájljainak tartja fenn, "
        "ezért semmi sem töltődik le.",
        "A(z) %s frissítését nem sikerült telepíteni:\r\r%s\r\rA program változatlan marad. A frissítést a program "
        "következő indításakor újra felajánljuk.",
        "A(z) %s fájl a letöltés után megváltozott vagy törlődött, ezért a(z) %s frissítése nem települ, és a program "
        "változatlan marad.",
    },
    // wlRomanian
    {
        "Expert de actualizare a aplicației",
        "Se descarcă fișierele...",
        "Descărcare finalizată!",
        "Fișierul curent",
        "Toate fișierele",
        "Se descarcă fișierul de la",
        "Dimensiunea fișierului: %.1f KB",
        "Viteza de transfer: %.1f KB/s",
        "Timp rămas estimat: %d:%.2d:%.2d",
        "Se descarcă %d din %d",
        "Actualizarea pentru %s a fost descărcată cu succes.\r\rApăsați butonul OK pentru a instala actualizarea și a "
        "reporni programul.",
        "Introduceți parola",
        "Nume utilizator",
        "Parolă",
        "&Da",
        "&Nu",
        "&OK",
        "&Anulare",
        "Î&nainte >",
        "Mai &târziu",
        "Avertisment",
        "Eroare",
        "Se pregătește. . .",
        "Este disponibilă o versiune mai nouă pentru %s.\n%s\nDoriți să actualizați versiunea dvs. la cea mai recentă?",
        "Nu s-a găsit o versiune mai nouă. Folosiți deja\rcea mai recentă versiune a acestui program.",
        "Fișierul care conține informațiile de actualizare nu a fost găsit pe site-ul dezvoltatorului.",
        "Gazda %s nu poate fi accesată.\r\rVerificați conexiunea la Internet și\rîncercați să actualizați programul "
        "mai târziu.",
        "Actualizarea nu este finalizată.\rDoriți să renunțați la actualizare?",
        "Fișierul %s nu a fost găsit sau nu este accesibil.\r\rSăriți peste acest fișier și continuați actualizarea?",
        "Accesul la fișierul la distanță \"%s\" este protejat cu parolă.\n\nIntroduceți numele de utilizator și parola "
        "(primite la înregistrare) pentru a continua actualizarea.",
        "Fișierul descărcat nu poate fi salvat pe disc.\rContinuați actualizarea aplicației?",
        "Conexiunea cu serverul la distanță s-a pierdut.\r\rRestabiliți conexiunea și încercați\rsă actualizați "
        "programul mai târziu.",
        "Fișierul %s este mai mare decât a anunțat serverul său.\r\rSăriți peste acest fișier și continuați "
        "actualizarea?",
        "Fișierul %s depășește %d MB, dimensiunea maximă a unui fișier de actualizare.\r\rSăriți peste acest fișier și "
        "continuați actualizarea?",
        "Fișierul %s nu este cel indicat de actualizare: suma sa de control SHA-256 diferă.\r\rSăriți peste acest "
        "fișier și continuați actualizarea?",
        "Fișierul %s a sosit printr-o conexiune nesecurizată (http), iar actualizarea nu indică nicio sumă de control "
        "SHA-256 pentru el, deci nu este folosit.\r\rSăriți peste acest fișier și continuați actualizarea?",
        "Este disponibilă o versiune mai nouă pentru %s, dar descrierea ei a sosit printr-o conexiune nesecurizată "
        "(http), deci nu se descarcă nimic.\r\rAdresa care trebuie folosită începe cu https: %s",
        "Adresa actualizării %s nu este o adresă web (http:// sau https://), deci nu este deschisă.",
        "Descrierea actualizării de la %s redirecționează către %s, o conexiune nesecurizată (http), deci nu este "
        "citită și nu se descarcă nimic.",
        "Fișierul %s redirecționează către %s, o conexiune nesecurizată (http), deci nu este descărcat.\r\rSăriți "
        "peste acest fișier și continuați actualizarea?",
        "Toate fișierele actualizării pentru %s au fost sărite, deci nu este nimic de instalat, iar programul rămâne "
        "așa cum este.",
        "Actualizarea pentru %s a fost descărcată fără aceste fișiere, care au fost sărite: %s.\r\rApăsați butonul OK "
        "pentru a instala restul actualizării și a reporni programul.",
        "Actualizarea %s indică două fișiere cu același nume, %s, care ar ocupa același loc lângă program, așa că nu "
        "se descarcă nimic.",
        "Actualizarea %s este un program de instalare, dar indică %d fișiere în loc de unul, așa că nu se descarcă "
        "nimic.",
        "Actualizarea %s listează un fișier numit %s, un nume pe care programul de actualizare îl păstrează pentru "
        "propriile fișiere, deci nu se descarcă nimic.",
        "Actualizarea %s nu a putut fi instalată:\r\r%s\r\rProgramul rămâne cum era. Actualizarea va fi oferită din "
        "nou la următoarea pornire a programului.",
        "Fișierul %s a fost modificat sau șters după descărcare, deci actualizarea %s nu se instalează și programul "
        "rămâne cum este.",
    },
    // wlCatalan
    {
        "Assistent d'actualització de l'aplicació",
        "S'estan baixant els fitxers...",
        "S'ha completat la baixada!",
        "Fitxer actual",
        "Tots els fitxers",
        "S'està baixant el fitxer de",
        "Mida del fitxer: %.1f kB",
        "Velocitat de transferència: %.1f kB/s",
        "Temps restant estimat: %d:%.2d:%.2d",
        "S'està baixant %d de %d",
        "L'actualització de %s s'ha baixat correctament.\r\rPremeu el botó D'acord per instal·lar l'actualització i "
        "reiniciar el programa.",
        "Introduïu la contrasenya",
        "Nom d'usuari",
        "Contrasenya",
        "&Sí",
        "&No",
        "&D'acord",
        "&Cancel·la",
        "&Següent >",
        "Més &tard",
        "Avís",
        "Error",
        "S'està preparant. . .",
        "Hi ha disponible una versió més nova de %s.\n%s\nVoleu actualitzar la vostra versió a la més recent?",
        "No s'ha trobat cap versió més nova. Ja feu servir\rla versió més recent d'aquest programa.",
        "No s'ha trobat al lloc web del desenvolupador el fitxer amb la informació d'actualització.",
        "No es pot accedir a l'amfitrió %s.\r\rComproveu la connexió a Internet i\rintenteu actualitzar aquest "
        "programa més tard.",
        "L'actualització no s'ha completat.\rVoleu interrompre l'actualització?",
        "No s'ha trobat el fitxer %s o no s'hi pot accedir.\r\rVoleu ometre aquest fitxer i continuar l'actualització?",
        "L'accés al fitxer remot \"%s\" està protegit amb contrasenya.\n\nIntroduïu el nom d'usuari i la contrasenya "
        "(rebuts en registrar-vos) per continuar l'actualització.",
        "No es pot desar al disc el fitxer baixat.\rVoleu continuar l'actualització de l'aplicació?",
        "S'ha perdut la connexió amb el servidor remot.\r\rRestabliu la connexió i intenteu\ractualitzar aquest "
        "programa més tard.",
        "El fitxer %s és més gran del que va anunciar el seu servidor.\r\rVoleu ometre aquest fitxer i continuar "
        "l'actualització?",
        "El fitxer %s supera els %d MB, la mida màxima d'un fitxer d'actualització.\r\rVoleu ometre aquest fitxer i "
        "continuar l'actualització?",
        "El fitxer %s no és el que indica l'actualització: la seva suma de verificació SHA-256 és diferent.\r\rVoleu "
        "ometre aquest fitxer i continuar l'actualització?",
        "El fitxer %s ha arribat per una connexió no segura (http) i l'actualització no n'indica cap suma de "
        "verificació SHA-256, de manera que no s'utilitza.\r\rVoleu ometre aquest fitxer i continuar l'actualització?",
        "Hi ha disponible una versió més nova de %s, però la seva descripció ha arribat per una connexió no segura "
        "(http), de manera que no es baixa res.\r\rL'adreça que cal utilitzar comença per https: %s",
        "L'adreça de l'actualització %s no és una adreça web (http:// o https://), de manera que no s'obre.",
        "La descripció de l'actualització a %s redirigeix a %s, una connexió no segura (http), de manera que no es "
        "llegeix i no es baixa res.",
        "El fitxer %s redirigeix a %s, una connexió no segura (http), de manera que no es baixa.\r\rVoleu ometre "
        "aquest fitxer i continuar l'actualització?",
        "S'han omès tots els fitxers de l'actualització de %s, de manera que no hi ha res a instal·lar i el programa "
        "queda com estava.",
        "L'actualització de %s s'ha baixat sense aquests fitxers, que s'han omès: %s.\r\rPremeu el botó D'acord per "
        "instal·lar la resta de l'actualització i reiniciar el programa.",
        "L'actualització de %s indica dos fitxers amb el mateix nom, %s, que ocuparien el mateix lloc al costat del "
        "programa, de manera que no es baixa res.",
        "L'actualització de %s és un instal·lador, però indica %d fitxers en lloc d'un, de manera que no es baixa res.",
        "L'actualització de %s inclou un fitxer anomenat %s, un nom que el programa d'actualització reserva per als "
        "seus propis fitxers, de manera que no es baixa res.",
        "No s'ha pogut instal·lar l'actualització de %s:\r\r%s\r\rEl programa es queda com estava. L'actualització "
        "s'oferirà de nou la propera vegada que s'iniciï el programa.",
        "El fitxer %s s'ha modificat o eliminat després de baixar-lo, de manera que l'actualització de %s no "
        "s'instal·la i el programa es queda com està.",
    },
    // wlBasque
    {
        "Aplikazioa eguneratzeko morroia",
        "Fitxategiak deskargatzen...",
        "Deskarga osatu da!",
        "Uneko fitxategia",
        "Fitxategi guztiak",
        "Fitxategia deskargatzen hemendik:",
        "Fitxategiaren tamaina: %.1f KB",
        "Transferentzia-abiadura: %.1f KB/s",
        "Geratzen den denbora, gutxi gorabehera: %d:%.2d:%.2d",
        "Deskargatzen: %d / %d",
        "%s(r)en eguneratzea behar bezala deskargatu da.\r\rSakatu Ados botoia eguneratzea instalatzeko eta programa "
        "berrabiarazteko.",
        "Idatzi pasahitza",
        "Erabiltzaile-izena",
        "Pasahitza",
        "&Bai",
        "&Ez",
        "&Ados",
        "&Utzi",
        "&Hurrengoa >",
        "&Geroago",
        "Abisua",
        "Errorea",
        "Prestatzen. . .",
        "%s(r)en bertsio berriago bat dago eskuragarri.\n%s\nZure bertsioa azkenekora eguneratu nahi duzu?",
        "Ez da bertsio berriagorik aurkitu. Dagoeneko\rprograma honen azken bertsioa erabiltzen ari zara.",
        "Garatzailearen webgunean ez da aurkitu eguneratzearen informazioa duen fitxategia.",
        "%s ostalaria ez dago eskuragarri.\r\rEgiaztatu Interneteko konexioa eta\rsaiatu softwarea geroago berriro "
        "eguneratzen.",
        "Eguneratzea ez da osatu.\rEguneratzea bertan behera utzi nahi duzu?",
        "Ez da %s fitxategia aurkitu edo ezin da atzitu.\r\rFitxategi hau saltatu eta eguneratzearekin jarraitu?",
        "\"%s\" urruneko fitxategia atzitzeko pasahitza behar da.\n\nIdatzi zure erabiltzaile-izena eta pasahitza "
        "(erregistratzean jasoak) softwarea eguneratzen jarraitzeko.",
        "Ezin da deskargatutako fitxategia diskoan gorde.\rAplikazioa eguneratzen jarraitu?",
        "Urruneko zerbitzariarekiko konexioa galdu da.\r\rBerrezarri konexioa eta saiatu\rsoftwarea geroago berriro "
        "eguneratzen.",
        "%s fitxategia bere zerbitzariak iragarritakoa baino handiagoa da.\r\rFitxategi hau saltatu eta "
        "eguneratzearekin jarraitu?",
        "%s fitxategia %d MB baino handiagoa da, eguneratze-fitxategi batek izan dezakeen gehienezko "
        "tamaina.\r\rFitxategi hau saltatu eta eguneratzearekin jarraitu?",
        "%s fitxategia ez da eguneratzeak adierazten duena: bere SHA-256 kontrol-batura desberdina da.\r\rFitxategi "
        "hau saltatu eta eguneratzearekin jarraitu?",
        "%s fitxategia konexio ez-seguru baten bidez (http) iritsi da, eta eguneratzeak ez du haren SHA-256 "
        "kontrol-baturarik adierazten; beraz, ez da erabiltzen.\r\rFitxategi hau saltatu eta eguneratzearekin "
        "jarraitu?",
        "%s(r)en bertsio berriago bat dago eskuragarri, baina haren deskribapena konexio ez-seguru baten bidez (http) "
        "iritsi da; beraz, ez da ezer deskargatzen.\r\rErabili beharreko helbidea https-rekin hasten da: %s",
        "Eguneratzearen %s helbidea ez da web-helbide bat (http:// edo https://); beraz, ez da irekitzen.",
        "Eguneratzearen deskribapenak (%s) %s helbidera birbideratzen du, konexio ez-seguru batera (http); beraz, ez "
        "da irakurtzen eta ez da ezer deskargatzen.",
        "%s fitxategiak %s helbidera birbideratzen du, konexio ez-seguru batera (http); beraz, ez da "
        "deskargatzen.\r\rFitxategi hau saltatu eta eguneratzearekin jarraitu?",
        "%s(r)en eguneratzearen fitxategi guztiak saltatu dira; beraz, ez dago ezer instalatzeko eta programa dagoen "
        "bezala geratzen da.",
        "%s(r)en eguneratzea deskargatu da, saltatutako fitxategi hauek gabe: %s.\r\rSakatu Ados botoia eguneratzearen "
        "gainerakoa instalatzeko eta programa berrabiarazteko.",
        "%s eguneraketak izen bereko bi fitxategi zerrendatzen ditu, %s, programaren ondoan leku bera hartuko "
        "luketenak; beraz, ez da ezer deskargatzen.",
        "%s eguneraketa exekutatzeko instalatzaile bat da, baina %d fitxategi zerrendatzen ditu bakarraren ordez; "
        "beraz, ez da ezer deskargatzen.",
        "%s eguneratzeak %s izeneko fitxategi bat zerrendatzen du, eguneratze-programak bere fitxategietarako "
        "gordetzen duen izena; beraz, ez da ezer deskargatzen.",
        "Ezin izan da %s eguneratzea instalatu:\r\r%s\r\rProgramak lehen bezala jarraitzen du. Eguneratzea berriro "
        "eskainiko da programa hurrengo aldiz abiarazten denean.",
        "%s fitxategia aldatu edo kendu egin da deskargatu ondoren; beraz, %s eguneratzea ez da instalatzen eta "
        "programak dagoen bezala jarraitzen du.",
    },
    // wlAfrikaans
    {
        "Toepassingbywerkingsassistent",
        "Lêers word afgelaai...",
        "Aflaai voltooi!",
        "Huidige lêer",
        "Alle lêers",
        "Lêer word afgelaai vanaf",
        "Lêergrootte: %.1f KB",
        "Oordragspoed: %.1f KB/s",
        "Geraamde tyd oor: %d:%.2d:%.2d",
        "Laai %d van %d af",
        "Die bywerking vir %s is suksesvol afgelaai.\r\rDruk die OK-knoppie om die bywerking te installeer en die "
        "program te herbegin.",
        "Voer wagwoord in",
        "Gebruikersnaam",
        "Wagwoord",
        "&Ja",
        "&Nee",
        "&OK",
        "&Kanselleer",
        "&Volgende >",
        "&Later",
        "Waarskuwing",
        "Fout",
        "Berei voor. . .",
        "'n Nuwer weergawe van %s is beskikbaar.\n%s\nWil u u weergawe na die nuutste bywerk?",
        "Geen nuwer weergawe gevind nie. U gebruik reeds\rdie nuutste weergawe van hierdie program.",
        "Die lêer met die bywerkingsinligting is nie op die ontwikkelaar se webwerf gevind nie.",
        "Gasheer %s is onbereikbaar.\r\rGaan u internetverbinding na en\rprobeer later weer om hierdie sagteware by te "
        "werk.",
        "Die bywerking is nie voltooi nie.\rWil u die bywerking staak?",
        "Lêer %s is nie gevind nie of is ontoeganklik.\r\rHierdie lêer oorslaan en met die bywerking voortgaan?",
        "Toegang tot die afgeleë lêer \"%s\" is met 'n wagwoord beskerm.\n\nVoer u gebruikersnaam en wagwoord in "
        "(ontvang ná registrasie) om met die bywerking voort te gaan.",
        "Die afgelaaide lêer kan nie op die skyf gestoor word nie.\rMet die bywerking van die toepassing voortgaan?",
        "Verbinding met die afgeleë bediener is verloor.\r\rHerstel die verbinding en probeer\rlater weer om hierdie "
        "sagteware by te werk.",
        "Lêer %s is groter as wat sy bediener aangekondig het.\r\rHierdie lêer oorslaan en met die bywerking "
        "voortgaan?",
        "Lêer %s is groter as %d MB, die grootste wat 'n bywerkingslêer mag wees.\r\rHierdie lêer oorslaan en met die "
        "bywerking voortgaan?",
        "Lêer %s is nie die lêer wat die bywerking noem nie: sy SHA-256-kontrolesom verskil.\r\rHierdie lêer oorslaan "
        "en met die bywerking voortgaan?",
        "Lêer %s het oor 'n onbeveiligde verbinding (http) gekom, en die bywerking noem geen SHA-256-kontrolesom "
        "daarvoor nie, dus word dit nie gebruik nie.\r\rHierdie lêer oorslaan en met die bywerking voortgaan?",
        "'n Nuwer weergawe van %s is beskikbaar, maar die beskrywing daarvan het oor 'n onbeveiligde verbinding (http) "
        "gekom, dus word niks afgelaai nie.\r\rDie adres om te gebruik begin met https: %s",
        "Die bywerking se adres %s is nie 'n webadres (http:// of https://) nie, dus word dit nie oopgemaak nie.",
        "Die bywerking se beskrywing by %s herlei na %s, 'n onbeveiligde verbinding (http), dus word dit nie gelees "
        "nie en word niks afgelaai nie.",
        "Lêer %s herlei na %s, 'n onbeveiligde verbinding (http), dus word dit nie afgelaai nie.\r\rHierdie lêer "
        "oorslaan en met die bywerking voortgaan?",
        "Al die lêers van die bywerking vir %s is oorgeslaan, dus is daar niks om te installeer nie en die program bly "
        "soos dit is.",
        "Die bywerking vir %s is afgelaai sonder hierdie lêers, wat oorgeslaan is: %s.\r\rDruk die OK-knoppie om die "
        "res van die bywerking te installeer en die program te herbegin.",
        "Die %s-bywerking lys twee lêers met dieselfde naam, %s, wat dieselfde plek langs die program sou inneem, dus "
        "word niks afgelaai nie.",
        "Die %s-bywerking is 'n installeerder om te laat loop, maar dit lys %d lêers in plaas van een, dus word niks "
        "afgelaai nie.",
        "Die %s-opdatering lys 'n lêer met die naam %s, 'n naam wat die opdateringsprogram vir sy eie lêers hou, dus "
        "word niks afgelaai nie.",
        "Die %s-opdatering kon nie geïnstalleer word nie:\r\r%s\r\rDie program bly soos dit was. Die opdatering word "
        "weer aangebied wanneer die program volgende keer begin.",
        "Lêer %s is ná die aflaai verander of verwyder, dus word die %s-opdatering nie geïnstalleer nie en die program "
        "bly soos dit is.",
    },
    // wlIndonesian
    {
        "Wizard pembaruan aplikasi",
        "Mengunduh berkas...",
        "Unduhan selesai!",
        "Berkas saat ini",
        "Semua berkas",
        "Mengunduh berkas dari",
        "Ukuran berkas: %.1f KB",
        "Kecepatan transfer: %.1f KB/dtk",
        "Perkiraan sisa waktu: %d:%.2d:%.2d",
        "Mengunduh %d dari %d",
        "Pembaruan %s berhasil diunduh.\r\rTekan tombol OK untuk memasang pembaruan dan memulai ulang program.",
        "Masukkan kata sandi",
        "Nama Pengguna",
        "Kata Sandi",
        "&Ya",
        "&Tidak",
        "&OK",
        "&Batal",
        "&Berikutnya >",
        "&Nanti",
        "Peringatan",
        "Galat",
        "Menyiapkan. . .",
        "Versi %s yang lebih baru tersedia.\n%s\nApakah Anda ingin memperbarui versi Anda ke yang terbaru?",
        "Versi yang lebih baru tidak ditemukan. Anda sudah\rmenggunakan versi terbaru program ini.",
        "Berkas yang berisi informasi pembaruan tidak ditemukan di situs pengembang.",
        "Host %s tidak dapat dijangkau.\r\rPeriksa koneksi Internet Anda dan\rcoba perbarui perangkat lunak ini lagi "
        "nanti.",
        "Pembaruan belum selesai.\rApakah Anda ingin membatalkan pembaruan?",
        "Berkas %s tidak ditemukan atau tidak dapat diakses.\r\rLewati berkas ini dan lanjutkan pembaruan?",
        "Akses ke berkas jarak jauh \"%s\" dilindungi kata sandi.\n\nMasukkan nama pengguna dan kata sandi Anda "
        "(diterima setelah pendaftaran) untuk melanjutkan pembaruan perangkat lunak.",
        "Berkas yang diunduh tidak dapat disimpan ke diska.\rLanjutkan pembaruan aplikasi?",
        "Koneksi dengan server jarak jauh terputus.\r\rPulihkan koneksi dan coba\rperbarui perangkat lunak ini lagi "
        "nanti.",
        "Berkas %s lebih besar daripada yang diumumkan servernya.\r\rLewati berkas ini dan lanjutkan pembaruan?",
        "Berkas %s lebih besar dari %d MB, ukuran terbesar yang boleh dimiliki berkas pembaruan.\r\rLewati berkas ini "
        "dan lanjutkan pembaruan?",
        "Berkas %s bukan berkas yang disebutkan pembaruan: checksum SHA-256-nya berbeda.\r\rLewati berkas ini dan "
        "lanjutkan pembaruan?",
        "Berkas %s datang melalui koneksi yang tidak aman (http), dan pembaruan tidak menyebutkan checksum SHA-256 "
        "untuknya, sehingga berkas itu tidak digunakan.\r\rLewati berkas ini dan lanjutkan pembaruan?",
        "Versi %s yang lebih baru tersedia, tetapi deskripsinya datang melalui koneksi yang tidak aman (http), "
        "sehingga tidak ada yang diunduh.\r\rAlamat yang harus digunakan diawali dengan https: %s",
        "Alamat pembaruan %s bukan alamat web (http:// atau https://), sehingga tidak dibuka.",
        "Deskripsi pembaruan di %s mengalihkan ke %s, koneksi yang tidak aman (http), sehingga deskripsi itu tidak "
        "dibaca dan tidak ada yang diunduh.",
        "Berkas %s dialihkan ke %s, koneksi yang tidak aman (http), sehingga berkas itu tidak diunduh.\r\rLewati "
        "berkas ini dan lanjutkan pembaruan?",
        "Semua berkas pembaruan %s dilewati, sehingga tidak ada yang dipasang dan program tetap seperti semula.",
        "Pembaruan %s telah diunduh tanpa berkas-berkas berikut, yang dilewati: %s.\r\rTekan tombol OK untuk memasang "
        "sisa pembaruan dan memulai ulang program.",
        "Pembaruan %s mencantumkan dua file dengan nama yang sama, %s, yang akan menempati tempat yang sama di samping "
        "program, jadi tidak ada yang diunduh.",
        "Pembaruan %s adalah program penyiapan yang dijalankan, tetapi mencantumkan %d file, bukan satu, jadi tidak "
        "ada yang diunduh.",
        "Pembaruan %s mencantumkan berkas bernama %s, nama yang dipakai program pembaruan untuk berkasnya sendiri, "
        "sehingga tidak ada yang diunduh.",
        "Pembaruan %s tidak dapat dipasang:\r\r%s\r\rProgram tetap seperti semula. Pembaruan akan ditawarkan lagi saat "
        "program dijalankan berikutnya.",
        "Berkas %s diubah atau dihapus setelah diunduh, sehingga pembaruan %s tidak dipasang dan program tetap seperti "
        "adanya.",
    },
    // wlMalay
    {
        "Wizard kemas kini aplikasi",
        "Memuat turun fail...",
        "Muat turun selesai!",
        "Fail semasa",
        "Semua fail",
        "Memuat turun fail daripada",
        "Saiz fail: %.1f KB",
        "Kadar pemindahan: %.1f KB/s",
        "Anggaran masa berbaki: %d:%.2d:%.2d",
        "Memuat turun %d daripada %d",
        "Kemas kini %s telah berjaya dimuat turun.\r\rTekan butang OK untuk memasang kemas kini dan memulakan semula "
        "program.",
        "Masukkan kata laluan",
        "Nama Pengguna",
        "Kata Laluan",
        "&Ya",
        "&Tidak",
        "&OK",
        "&Batal",
        "&Seterusnya >",
        "&Kemudian",
        "Amaran",
        "Ralat",
        "Sedang bersedia. . .",
        "Versi %s yang lebih baharu tersedia.\n%s\nAdakah anda mahu mengemas kini versi anda kepada yang terkini?",
        "Versi yang lebih baharu tidak ditemui. Anda sudah\rmenggunakan versi terkini program ini.",
        "Fail yang mengandungi maklumat kemas kini tidak ditemui di laman pembangun.",
        "Hos %s tidak dapat dicapai.\r\rSila semak sambungan Internet anda dan\rcuba kemas kini perisian ini sekali "
        "lagi kemudian.",
        "Kemas kini belum selesai.\rAdakah anda mahu membatalkan kemas kini?",
        "Fail %s tidak ditemui atau tidak dapat dicapai.\r\rLangkau fail ini dan teruskan kemas kini?",
        "Akses kepada fail jauh \"%s\" dilindungi kata laluan.\n\nSila masukkan nama pengguna dan kata laluan anda "
        "(yang diterima selepas pendaftaran) untuk meneruskan kemas kini perisian.",
        "Fail yang dimuat turun tidak dapat disimpan ke cakera.\rTeruskan kemas kini aplikasi?",
        "Sambungan dengan pelayan jauh terputus.\r\rSila pulihkan sambungan dan cuba\rkemas kini perisian ini sekali "
        "lagi kemudian.",
        "Fail %s lebih besar daripada yang diumumkan oleh pelayannya.\r\rLangkau fail ini dan teruskan kemas kini?",
        "Fail %s lebih besar daripada %d MB, saiz maksimum bagi fail kemas kini.\r\rLangkau fail ini dan teruskan "
        "kemas kini?",
        "Fail %s bukan fail yang disenaraikan oleh kemas kini: hasil tambah semak SHA-256 fail itu berbeza.\r\rLangkau "
        "fail ini dan teruskan kemas kini?",
        "Fail %s diterima melalui sambungan yang tidak selamat (http), dan kemas kini tidak menyenaraikan hasil tambah "
        "semak SHA-256 untuknya, jadi fail itu tidak digunakan.\r\rLangkau fail ini dan teruskan kemas kini?",
        "Versi %s yang lebih baharu tersedia, tetapi perihalnya diterima melalui sambungan yang tidak selamat (http), "
        "jadi tiada apa-apa yang dimuat turun.\r\rAlamat yang perlu digunakan bermula dengan https: %s",
        "Alamat kemas kini %s bukan alamat web (http:// atau https://), jadi alamat itu tidak dibuka.",
        "Perihal kemas kini di %s mengubah hala ke %s, sambungan yang tidak selamat (http), jadi perihal itu tidak "
        "dibaca dan tiada apa-apa yang dimuat turun.",
        "Fail %s diubah hala ke %s, sambungan yang tidak selamat (http), jadi fail itu tidak dimuat turun.\r\rLangkau "
        "fail ini dan teruskan kemas kini?",
        "Semua fail kemas kini %s telah dilangkau, jadi tiada apa-apa untuk dipasang dan program kekal seperti sedia "
        "ada.",
        "Kemas kini %s telah dimuat turun tanpa fail-fail ini, yang telah dilangkau: %s.\r\rTekan butang OK untuk "
        "memasang baki kemas kini dan memulakan semula program.",
        "Kemas kini %s menyenaraikan dua fail dengan nama yang sama, %s, yang akan mengambil tempat yang sama di "
        "sebelah program, jadi tiada apa-apa dimuat turun.",
        "Kemas kini %s ialah program persediaan untuk dijalankan, tetapi menyenaraikan %d fail dan bukannya satu, jadi "
        "tiada apa-apa dimuat turun.",
        "Kemas kini %s menyenaraikan fail bernama %s, nama yang dikhaskan oleh program kemas kini untuk failnya "
        "sendiri, jadi tiada apa yang dimuat turun.",
        "Kemas kini %s tidak dapat dipasang:\r\r%s\r\rProgram kekal seperti asal. Kemas kini akan ditawarkan semula "
        "apabila program dimulakan pada kali berikutnya.",
        "Fail %s telah diubah atau dialih keluar selepas dimuat turun, jadi kemas kini %s tidak dipasang dan program "
        "kekal seperti sedia ada.",
    },
};

// The current language as an enumerator ordinal, which is also one more than its block index in
// kTexts. It starts at wlEnglish, and SetUpgraderLanguage stores only an ordinal in
// 1..kUpgraderLanguages or that of wlEnglish. Being atomic, a store and a load on different
// threads do not race and each reader gets a whole ordinal, but two separate reads (MessageBase
// and then LoadMessage, say) can see different languages if a set falls between them.
std::atomic<int> GLanguage{static_cast<int>(TNetUpgraderLanguage::wlEnglish)};

}  // namespace

// Picks a block for the user's locale from the environment alone; no locale set through the C
// library is consulted here. The name is split into a language part and an optional two-letter
// region, only Portuguese and Chinese look at the region, every other language is decided by its
// code alone, and anything unknown falls back to English.
TNetUpgraderLanguage AutoLanguage() {
    // Stays null when none of the three variables holds a non-empty value.
    const char* locale = nullptr;
    // Checked in the POSIX order of precedence: LC_ALL overrides LC_MESSAGES, which overrides
    // LANG, and the loop stops at the first non-empty one, so the later ones are then not read.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable set to the empty string counts as unset, so LC_ALL="" together with
        // LANG=de_DE gives German.
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // Nothing usable in the environment: English, the same fallback as for an unknown language.
    if (!locale) return TNetUpgraderLanguage::wlEnglish;
    // Copied at once, because the pointer from getenv refers into the environment, which a later
    // change to the environment may overwrite.
    std::string l = locale;
    // The language is everything before the first "_", "." or "@": "pt_BR.UTF-8" gives "pt" and
    // "de_DE@euro" gives "de". With none of the three characters, find_first_of returns npos and
    // substr keeps the whole string, so "C" or "POSIX" stays whole and later matches no code.
    std::string lang = l.substr(0, l.find_first_of("_.@"));
    // The region is read only when the language part is followed by "_", and then at most two
    // characters: "pt_BR.UTF-8" gives "BR", while "zh.UTF-8" and "sr@latin" give "". For "en_" the
    // start equals the length, which substr accepts and answers with an empty string, so no
    // exception is thrown.
    std::string region = l.size() > lang.size() && l[lang.size()] == '_' ? l.substr(lang.size() + 1, 2) : "";
    using L = TNetUpgraderLanguage;
    // Only an exact "BR" picks Brazilian Portuguese; "pt_PT", a bare "pt" and a lower-case "pt_br"
    // all give European Portuguese, since the comparison keeps case.
    if (lang == "pt") return region == "BR" ? L::wlPortugueseBrazilian : L::wlPortuguese;
    // "CN" and "SG" get Simplified Chinese; every other region, and none at all ("zh_TW", "zh_HK",
    // a bare "zh"), gets Traditional.
    if (lang == "zh") return region == "CN" || region == "SG" ? L::wlChineseSimplified : L::wlChineseTraditional;
    // A local table of the remaining two-letter codes; with the four Portuguese and Chinese cases
    // above it reaches all 23 blocks. Codes are compared whole and with case, so "EN" or "eng"
    // match nothing and give English only through the fallback.
    struct {
        const char* code;
        L language;
    } const map[] = {{"en", L::wlEnglish},   {"ru", L::wlRussian},    {"de", L::wlGerman},    {"fr", L::wlFrench},
                     {"es", L::wlSpanish},   {"it", L::wlItalian},    {"nl", L::wlDutch},     {"da", L::wlDanish},
                     {"sv", L::wlSwedish},   {"et", L::wlEstonian},   {"uk", L::wlUkrainian}, {"cs", L::wlCzech},
                     {"hu", L::wlHungarian}, {"ro", L::wlRomanian},   {"ca", L::wlCatalan},   {"eu", L::wlBasque},
                     {"af", L::wlAfrikaans}, {"id", L::wlIndonesian}, {"ms", L::wlMalay}};
    // A linear search over 19 entries; the codes are distinct, so the first match is the only one.
    for (const auto& m : map)
        if (lang == m.code) return m.language;
    // A language without a block, such as "ja" from "ja_JP.UTF-8", gets English.
    return L::wlEnglish;
}

// Sets the language used by UpgraderLanguage, MessageBase and the one-argument LoadMessage for the
// whole process. A value outside the table is not rejected but turned into English, so every later
// lookup by the stored ordinal lands on a block.
void SetUpgraderLanguage(TNetUpgraderLanguage language) {
    // wlAuto is resolved here, once: the detected language is what gets stored, and a later change
    // to the environment does not move it until the next call. LoadMessage(wlAuto, n), by
    // contrast, detects again on each call.
    if (language == TNetUpgraderLanguage::wlAuto) language = AutoLanguage();
    // The enumerator's ordinal doubles as block index plus one, the same mapping LoadMessage and
    // MessageBase use.
    const int ordinal = static_cast<int>(language);
    // An ordinal below 1 or above kUpgraderLanguages would index outside kTexts, so English is
    // stored instead; an enumerator cast from 99, for instance, ends up as wlEnglish. The store is
    // atomic, so a concurrent reader sees either the old language or the new one.
    GLanguage =
        ordinal >= 1 && ordinal <= kUpgraderLanguages ? ordinal : static_cast<int>(TNetUpgraderLanguage::wlEnglish);
}

// Gives a concrete language, not wlAuto, because SetUpgraderLanguage resolves wlAuto before
// storing.
TNetUpgraderLanguage UpgraderLanguage() {
    // load() reads the atomic once; the int goes back to the enumerator unchanged, already
    // range-checked when it was stored.
    return static_cast<TNetUpgraderLanguage>(GLanguage.load());
}

// The number of row 0 in the current language, with 50 numbers per language: row n of the language
// with ordinal k is 41000 + 50 × (k − 1) + n. The first block (ordinal 1) starts at 41000, the
// second at 41050, and the 23rd at 42100. The rows written in each block stay below 50, so the
// numbers of two languages do not overlap.
int MessageBase() {
    // Uses the stored ordinal directly, without the range check of LoadMessage, relying on the one
    // SetUpgraderLanguage already made.
    return 41000 + 50 * (GLanguage - 1);
}

// Row n in the language last set, English until then; UpgraderLanguage never yields wlAuto, so no
// locale detection runs on this path. Each call builds a fresh std::string from the table.
std::string LoadMessage(int n) {
    return LoadMessage(UpgraderLanguage(), n);
}

// Row n in any language, without reading or changing the stored one, so a caller can show a text
// in a language other than the current one.
std::string LoadMessage(TNetUpgraderLanguage language, int n) {
    // wlAuto is detected anew from the environment on every such call, unlike the stored language,
    // which was resolved once.
    if (language == TNetUpgraderLanguage::wlAuto) language = AutoLanguage();
    // Ordinal to block index: ordinal 1 is block 0, the first block of the table.
    const int block = static_cast<int>(language) - 1;
    // Both indices are checked before the table is touched: n = -1, n = kUpgraderMessages, or a
    // language whose ordinal is 0 or above kUpgraderLanguages all return an empty string instead
    // of reading outside kTexts. Callers cannot tell this result from an empty text.
    if (n < 0 || n >= kUpgraderMessages || block < 0 || block >= kUpgraderLanguages) return {};
    // The table holds pointers to string literals, and the std::string made here copies the text.
    // Its printf placeholders ("%s", "%d", "%.1f", "%.2d") stay as written for the caller to fill
    // in, in the same order in every language.
    return kTexts[block][n];
}

// A fixed marker, the same in every language and not looked up in the table.
std::string AppTitlePlaceholder() {
    return "<AppTitle>";
}

// The word shown in the wizard's engraved banner, once as text and once as its shadow; it is not
// translated and does not follow the current language.
std::string UpgraderBanner() {
    return "Upgrader";
}

}  // namespace cb::upgrade
