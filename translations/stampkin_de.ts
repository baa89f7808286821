<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AdjustPlan</name>
    <message>
        <source>Left alone: it already has this time.</source>
        <translation>Unverändert: Die Datei hat diese Zeit schon.</translation>
    </message>
    <message>
        <source>Left alone: the new time is outside the dates a file can be given.</source>
        <translation>Unverändert: Die neue Zeit liegt außerhalb der Daten, die eine Datei erhalten kann.</translation>
    </message>
    <message>
        <source>Left alone: %1.</source>
        <translation>Unverändert: %1.</translation>
    </message>
    <message>
        <source>Left alone: no date in the name.</source>
        <translation>Unverändert: Kein Datum im Namen.</translation>
    </message>
    <message>
        <source>Left alone: the pattern is not valid.</source>
        <translation>Unverändert: Das Muster ist ungültig.</translation>
    </message>
    <message>
        <source>Left alone: no file of the same name.</source>
        <translation>Unverändert: Keine Datei gleichen Namens.</translation>
    </message>
    <message>
        <source>Left alone: several files of the same name.</source>
        <translation>Unverändert: Mehrere Dateien gleichen Namens.</translation>
    </message>
    <message>
        <source>Left alone: it cannot be read. %1</source>
        <translation>Unverändert: Die Datei kann nicht gelesen werden. %1</translation>
    </message>
    <message>
        <source>The name holds no time; the time chosen was used.</source>
        <translation>Der Name enthält keine Uhrzeit; die gewählte Uhrzeit wurde verwendet.</translation>
    </message>
    <message>
        <source>In the repeated hour: the first of the two was taken.</source>
        <translation>In der doppelten Stunde: Die erste der beiden wurde genommen.</translation>
    </message>
    <message>
        <source>In the skipped hour: moved on by the length of the gap.</source>
        <translation>In der übersprungenen Stunde: um die Länge der Lücke vorgerückt.</translation>
    </message>
</context>
<context>
    <name>ChangeWords</name>
    <message>
        <source>all files</source>
        <translation>alle Dateien</translation>
    </message>
    <message>
        <source>selected file</source>
        <translation>die ausgewählte Datei</translation>
    </message>
    <message>
        <source>selected files</source>
        <translation>die ausgewählten Dateien</translation>
    </message>
    <message>
        <source>Change date/time for %1<byte value="xd"/>to: %2 %3</source>
        <translation>Datum/Uhrzeit ändern für %1<byte value="xd"/>auf: %2 %3</translation>
    </message>
    <message>
        <source><byte value="xd"/>This time occurs twice; the first is used.</source>
        <translation><byte value="xd"/>Diese Uhrzeit gibt es zweimal; die erste wird verwendet.</translation>
    </message>
    <message>
        <source><byte value="xd"/>This time does not exist; %1 is used.</source>
        <translation><byte value="xd"/>Diese Uhrzeit gibt es nicht; %1 wird verwendet.</translation>
    </message>
    <message>
        <source><byte value="xd"/>Written as %1 (file times are kept to two seconds).</source>
        <translation><byte value="xd"/>Geschrieben als %1 (Dateizeiten werden auf zwei Sekunden genau gespeichert).</translation>
    </message>
    <message>
        <source>%1: %2 -&gt; %3</source>
        <translation>%1: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>%1: %2 (no change)</source>
        <translation>%1: %2 (keine Änderung)</translation>
    </message>
    <message>
        <source>and %1 more files</source>
        <translation>und %1 weitere Dateien</translation>
    </message>
    <message>
        <source>(no date)</source>
        <translation>(kein Datum)</translation>
    </message>
    <message>
        <source>(cannot be written)</source>
        <translation>(nicht schreibbar)</translation>
    </message>
    <message>
        <source>the time when OK is pressed</source>
        <translation>die Uhrzeit beim Drücken von OK</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Sets the modification date and time of files. Opens the folder given, or the folder of the files given with those files selected.</source>
        <translation>Setzt Datum und Uhrzeit der letzten Änderung von Dateien. Öffnet den angegebenen Ordner oder den Ordner der angegebenen Dateien mit diesen Dateien ausgewählt.</translation>
    </message>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Zeigt diese Hilfe und beendet sich.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Zeigt die Version und beendet sich.</translation>
    </message>
    <message>
        <source>A folder, or files of one folder.</source>
        <translation>Ein Ordner oder Dateien eines Ordners.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>„%1 --help“ gibt weitere Informationen.</translation>
    </message>
    <message>
        <source>%1: cannot open &apos;%2&apos;: %3</source>
        <translation>%1: „%2“ kann nicht geöffnet werden: %3</translation>
    </message>
</context>
<context>
    <name>DesktopFiles</name>
    <message>
        <source>Stampkin</source>
        <translation>Stampkin</translation>
    </message>
    <message>
        <source>File Date Changer</source>
        <extracomment>The kind of program, as a menu shows it beside the name.</extracomment>
        <translation>Dateidatum-Editor</translation>
    </message>
    <message>
        <source>Set the modification date of files</source>
        <translation>Änderungsdatum von Dateien setzen</translation>
    </message>
    <message>
        <source>date;time;timestamp;modified;file;</source>
        <extracomment>Words a search in the desktop&apos;s menu finds the program by, each ending in a semicolon.</extracomment>
        <translation>Datum;Uhrzeit;Zeitstempel;geändert;Datei;</translation>
    </message>
    <message>
        <source>Stampkin changes the last-modification date and time of files and leaves their contents alone. Browse to a folder, pick the files, choose the new date and time and apply it to all of them at once.</source>
        <translation>Stampkin ändert Datum und Uhrzeit der letzten Änderung von Dateien und lässt ihren Inhalt unberührt. Wählen Sie einen Ordner und darin die Dateien, bestimmen Sie das neue Datum und die neue Uhrzeit und setzen Sie sie für alle zugleich.</translation>
    </message>
    <message>
        <source>The new date and time can be:</source>
        <translation>Das neue Datum und die neue Uhrzeit können sein:</translation>
    </message>
    <message>
        <source>entered by hand,</source>
        <translation>von Hand eingegeben,</translation>
    </message>
    <message>
        <source>the earliest or the latest modification date among the chosen files,</source>
        <translation>das früheste oder das späteste Änderungsdatum der gewählten Dateien,</translation>
    </message>
    <message>
        <source>the current time of the running clock.</source>
        <translation>die aktuelle Zeit der laufenden Uhr.</translation>
    </message>
    <message>
        <source>Every change is confirmed first, and a file that cannot be changed is reported with a choice between going on and stopping.</source>
        <translation>Jede Änderung wird zuerst bestätigt, und eine Datei, die sich nicht ändern lässt, wird gemeldet, mit der Wahl zwischen Weitermachen und Abbrechen.</translation>
    </message>
    <message>
        <source>The main window with a folder&apos;s files and the new date and time</source>
        <translation>Das Hauptfenster mit den Dateien eines Ordners und dem neuen Datum und der neuen Uhrzeit</translation>
    </message>
</context>
<context>
    <name>EConvertError</name>
    <message>
        <source>Invalid argument to date encode</source>
        <translation>Ungültiges Datum</translation>
    </message>
    <message>
        <source>Invalid argument to time encode</source>
        <translation>Ungültige Uhrzeit</translation>
    </message>
</context>
<context>
    <name>EInOutError</name>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Zu viele offene Dateien</translation>
    </message>
    <message>
        <source>File access denied</source>
        <translation>Dateizugriff verweigert</translation>
    </message>
    <message>
        <source>Read beyond end of file</source>
        <translation>Lesen über das Dateiende hinaus</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>Invalid numeric input</source>
        <translation>Ungültige numerische Eingabe</translation>
    </message>
</context>
<context>
    <name>Exception</name>
    <message>
        <source>Out of memory</source>
        <translation>Zu wenig Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>FailureReason</name>
    <message>
        <source>Permission denied.</source>
        <translation>Zugriff verweigert.</translation>
    </message>
    <message>
        <source>The file is marked read-only.</source>
        <translation>Die Datei ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The file is locked by another program.</source>
        <translation>Die Datei ist von einem anderen Programm gesperrt.</translation>
    </message>
    <message>
        <source>The file is not a regular file.</source>
        <translation>Die Datei ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>The file is gone.</source>
        <translation>Die Datei ist nicht mehr da.</translation>
    </message>
    <message>
        <source>The volume is not ready.</source>
        <translation>Der Datenträger ist nicht bereit.</translation>
    </message>
    <message>
        <source>The volume is read-only.</source>
        <translation>Der Datenträger ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The file system kept another time.</source>
        <translation>Das Dateisystem hat eine andere Zeit gespeichert.</translation>
    </message>
    <message>
        <source>The file&apos;s time was changed since.</source>
        <translation>Die Zeit der Datei wurde inzwischen geändert.</translation>
    </message>
    <message>
        <source>The file was replaced by another one.</source>
        <translation>Die Datei wurde durch eine andere ersetzt.</translation>
    </message>
    <message>
        <source>Unknown error %1.</source>
        <translation>Unbekannter Fehler %1.</translation>
    </message>
    <message>
        <source>%1 (error %2).</source>
        <translation>%1 (Fehler %2).</translation>
    </message>
    <message>
        <source>The date and time cannot be written to a file.</source>
        <translation>Datum und Uhrzeit können nicht in eine Datei geschrieben werden.</translation>
    </message>
    <message>
        <source>There is no new time for it.</source>
        <translation>Es gibt keine neue Zeit für sie.</translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source>It belongs to another user, or other users can write to it.</source>
        <translation>Dies gehört einem anderen Benutzer, oder andere Benutzer können hineinschreiben.</translation>
    </message>
    <message>
        <source>There is no folder for it: HOME is not set to an absolute path.</source>
        <translation>Es gibt keinen Ordner dafür: HOME ist kein absoluter Pfad.</translation>
    </message>
    <message>
        <source>The folder is on a read-only volume.</source>
        <translation>Der Ordner liegt auf einem schreibgeschützten Datenträger.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>Der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>The disk quota is used up.</source>
        <translation>Das Speicherkontingent ist aufgebraucht.</translation>
    </message>
    <message>
        <source>A folder on its path is missing or not a folder.</source>
        <translation>Ein Ordner auf seinem Pfad fehlt oder ist kein Ordner.</translation>
    </message>
    <message>
        <source>It is larger than any record of a change.</source>
        <translation>Dies ist größer als jede Aufzeichnung einer Änderung.</translation>
    </message>
    <message>
        <source>Another program is using it.</source>
        <translation>Ein anderes Programm verwendet sie gerade.</translation>
    </message>
    <message>
        <source>It is not a regular file.</source>
        <translation>Dies ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>The folder&apos;s permissions do not allow it.</source>
        <translation>Die Rechte des Ordners erlauben es nicht.</translation>
    </message>
</context>
<context>
    <name>MediaDate</name>
    <message>
        <source>no date recorded</source>
        <translation>kein Datum aufgezeichnet</translation>
    </message>
    <message>
        <source>not a photo or video</source>
        <translation>kein Foto oder Video</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>unlesbar</translation>
    </message>
    <message>
        <source>cut short</source>
        <translation>abgeschnitten</translation>
    </message>
    <message>
        <source>its date lies beyond what is read of a file</source>
        <translation>das Datum liegt hinter dem, was von einer Datei gelesen wird</translation>
    </message>
</context>
<context>
    <name>MessageDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
</context>
<context>
    <name>NamePattern</name>
    <message>
        <source>The pattern is longer than %1 characters.</source>
        <translation>Das Muster ist länger als %1 Zeichen.</translation>
    </message>
    <message>
        <source>Each of YYYY, MM, DD, hh, mm, ss and fff may appear only once.</source>
        <translation>YYYY, MM, DD, hh, mm, ss und fff dürfen je nur einmal vorkommen.</translation>
    </message>
    <message>
        <source>The pattern needs YYYY, MM and DD.</source>
        <translation>Das Muster braucht YYYY, MM und DD.</translation>
    </message>
    <message>
        <source>Minutes need the hour (hh), seconds the minutes (mm), milliseconds (fff) the seconds (ss).</source>
        <translation>Minuten brauchen die Stunde (hh), Sekunden die Minuten (mm), Millisekunden (fff) die Sekunden (ss).</translation>
    </message>
</context>
<context>
    <name>PathOpening</name>
    <message>
        <source>neither a folder nor a file</source>
        <translation>weder ein Ordner noch eine Datei</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>Drive not ready</source>
        <translation>Laufwerk nicht bereit</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>Set the modification date of files</source>
        <translation>Änderungsdatum von Dateien setzen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>failed to create e-mail</source>
        <translation>E-Mail konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>failed to launch web browser</source>
        <translation>Webbrowser konnte nicht gestartet werden</translation>
    </message>
</context>
<context>
    <name>TAdjustDatesDialog</name>
    <message>
        <source>Adjust Dates</source>
        <translation>Daten anpassen</translation>
    </message>
    <message>
        <source>New time</source>
        <translation>Neue Zeit</translation>
    </message>
    <message>
        <source>&amp;Shift by</source>
        <translation>&amp;Verschieben um</translation>
    </message>
    <message>
        <source>Shift by</source>
        <translation>Verschieben um</translation>
    </message>
    <message>
        <source>From the &amp;photo or video</source>
        <translation>Aus dem &amp;Foto oder Video</translation>
    </message>
    <message>
        <source>Else the time of the last &amp;edit</source>
        <translation>Sonst die &amp;Bearbeitungszeit</translation>
    </message>
    <message>
        <source>Camera&apos;s time zone</source>
        <translation>Zeitzone der Kamera</translation>
    </message>
    <message>
        <source>Local time</source>
        <translation>Ortszeit</translation>
    </message>
    <message>
        <source>Camera&apos;s &amp;zone:</source>
        <translation>&amp;Zeitzone der Kamera:</translation>
    </message>
    <message>
        <source>From the &amp;name</source>
        <translation>Aus dem &amp;Namen</translation>
    </message>
    <message>
        <source>the common names</source>
        <translation>die üblichen Namen</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>YYYY MM DD hh mm ss fff for the fields, * for any run of characters, ? for any one</source>
        <translation>YYYY MM DD hh mm ss fff für die Felder, * für beliebig viele Zeichen, ? für ein beliebiges</translation>
    </message>
    <message>
        <source>Time of a name without one</source>
        <translation>Uhrzeit für einen Namen ohne Uhrzeit</translation>
    </message>
    <message>
        <source>&amp;Time when none:</source>
        <translation>&amp;Uhrzeit, wenn keine:</translation>
    </message>
    <message>
        <source>From a &amp;file of the same name in</source>
        <translation>Aus einer &amp;Datei gleichen Namens in</translation>
    </message>
    <message>
        <source>Folder of the files of the same name</source>
        <translation>Ordner der Dateien gleichen Namens</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Du&amp;rchsuchen...</translation>
    </message>
    <message>
        <source>&amp;Ignore the extension</source>
        <translation>Endung &amp;ignorieren</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Add:</source>
        <translation>&amp;Hinzufügen:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>&amp;Only the files that change</source>
        <translation>Nur &amp;geänderte Dateien zeigen</translation>
    </message>
    <message>
        <source>Changed: %1, left alone: %2</source>
        <translation>Geändert: %1, unverändert: %2</translation>
    </message>
    <message>
        <source>(%1 of %2 read)</source>
        <translation>(%1 von %2 gelesen)</translation>
    </message>
</context>
<context>
    <name>TAdjustPreviewModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Current time</source>
        <translation>Jetzige Zeit</translation>
    </message>
    <message>
        <source>New time</source>
        <translation>Neue Zeit</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
</context>
<context>
    <name>TDateTimePicker</name>
    <message>
        <source>Date exceeds maximum of %1</source>
        <translation>Datum liegt nach dem größten Wert %1</translation>
    </message>
    <message>
        <source>Date is less than minimum of %1</source>
        <translation>Datum liegt vor dem kleinsten Wert %1</translation>
    </message>
</context>
<context>
    <name>TDurationEdit</name>
    <message>
        <source>%1: later or earlier</source>
        <translation>%1: später oder früher</translation>
    </message>
    <message>
        <source> d</source>
        <translation> T</translation>
    </message>
    <message>
        <source> h</source>
        <translation> Std</translation>
    </message>
    <message>
        <source> min</source>
        <translation> Min</translation>
    </message>
    <message>
        <source> s</source>
        <translation> Sek</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
</context>
<context>
    <name>TFontDialog</name>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Kastanienbraun</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Oliv</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Blaugrün</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Window Text</source>
        <translation>Fenstertext</translation>
    </message>
    <message>
        <source>Colo&amp;r:</source>
        <translation>Fa&amp;rbe:</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>TMainWindow</name>
    <message>
        <source>Unable to change date/time for<byte value="xd"/>file %1</source>
        <translation>Datum/Uhrzeit konnte nicht geändert werden für<byte value="xd"/>Datei %1</translation>
    </message>
    <message>
        <source>&amp;Select All</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message>
        <source>&amp;Deselect All</source>
        <translation>Auswahl au&amp;fheben</translation>
    </message>
    <message>
        <source>&amp;Refresh File Info</source>
        <translation>Dateiinfos a&amp;ktualisieren</translation>
    </message>
    <message>
        <source>&amp;Change Date/Time</source>
        <translation>Datum/Uhrzeit ä&amp;ndern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Font...</source>
        <translation>&amp;Schrift...</translation>
    </message>
    <message>
        <source>Drop Down &amp;Calendar</source>
        <translation>&amp;Kalender aufklappen</translation>
    </message>
    <message>
        <source>&amp;File Info...</source>
        <translation>&amp;Dateiinfos...</translation>
    </message>
    <message>
        <source>&amp;Date/Time...</source>
        <translation>Datum/&amp;Uhrzeit...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber...</translation>
    </message>
    <message>
        <source>&amp;Drop Down Calendar</source>
        <translation>&amp;Kalender aufklappen</translation>
    </message>
    <message>
        <source>&amp;Date</source>
        <translation>&amp;Datum</translation>
    </message>
    <message>
        <source>&amp;Time</source>
        <translation>&amp;Uhrzeit</translation>
    </message>
    <message>
        <source>&amp;Set  Date/Time</source>
        <translation>Zeit &amp;setzen</translation>
    </message>
    <message>
        <source>No Change</source>
        <translation>Belassen</translation>
    </message>
    <message>
        <source>Specified</source>
        <translation>Angegeben</translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation>Früheste</translation>
    </message>
    <message>
        <source>Highest</source>
        <translation>Späteste</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>Ä&amp;ndern</translation>
    </message>
    <message>
        <source>File &amp;Path</source>
        <translation>Datei&amp;pfad</translation>
    </message>
    <message>
        <source>Dri&amp;ve</source>
        <translation>&amp;Laufwerk</translation>
    </message>
    <message>
        <source>&amp;Files</source>
        <translation>Dat&amp;eien</translation>
    </message>
    <message>
        <source>File &amp;Mask</source>
        <translation>Datei&amp;maske</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>D&amp;atei</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Font</source>
        <translation>&amp;Schrift</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Drive not ready</source>
        <translation>Laufwerk nicht bereit</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Stampkin shows the files of one folder at a time. These were left out:

</source>
        <translation>Stampkin zeigt die Dateien jeweils eines Ordners. Diese wurden ausgelassen:

</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Set Date/Time</source>
        <translation>Zeit setzen</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>File Mask</source>
        <translation>Dateimaske</translation>
    </message>
    <message>
        <source>Current Folder</source>
        <translation>Aktueller Ordner</translation>
    </message>
    <message>
        <source>Change Date/Time</source>
        <translation>Datum/Uhrzeit ändern</translation>
    </message>
    <message>
        <source>&amp;Undo Last Change</source>
        <translation>Letzte Änderung &amp;rückgängig</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>The record of the last change cannot be read.<byte value="xd"/></source>
        <translation>Die Aufzeichnung der letzten Änderung kann nicht gelesen werden.<byte value="xd"/></translation>
    </message>
    <message>
        <source>It is removed.</source>
        <translation>Sie wird entfernt.</translation>
    </message>
    <message>
        <source>Undo the last change for %1 of<byte value="xd"/>%2<byte value="xd"/>made at %3 (to: %4)?</source>
        <translation>Letzte Änderung für %1 in<byte value="xd"/>%2<byte value="xd"/>vom %3 (auf: %4) rückgängig machen?</translation>
    </message>
    <message>
        <source>Undo Last Change</source>
        <translation>Letzte Änderung rückgängig</translation>
    </message>
    <message>
        <source>Unable to put back date/time for<byte value="xd"/>file %1</source>
        <translation>Datum/Uhrzeit konnte nicht zurückgesetzt werden für<byte value="xd"/>Datei %1</translation>
    </message>
    <message>
        <source>Left alone, as it is no longer what the change wrote:</source>
        <translation>Nicht angetastet, da nicht mehr im Zustand nach der Änderung:</translation>
    </message>
    <message>
        <source>file %1: %2</source>
        <translation>Datei %1: %2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>The record of the last change could not be updated.<byte value="xd"/></source>
        <translation>Die Aufzeichnung der letzten Änderung konnte nicht aktualisiert werden.<byte value="xd"/></translation>
    </message>
    <message>
        <source>This change could not be undone: its record cannot be kept in<byte value="xd"/>%1%2<byte value="xd"/>Undo Last Change will not be available for it.<byte value="xd"/>Change anyway?</source>
        <translation>Diese Änderung könnte nicht rückgängig gemacht werden: ihre Aufzeichnung kann nicht abgelegt werden in<byte value="xd"/>%1%2<byte value="xd"/>„Letzte Änderung rückgängig“ wird dafür nicht verfügbar sein.<byte value="xd"/>Trotzdem ändern?</translation>
    </message>
    <message>
        <source>Undo is not available: %1</source>
        <translation>Rückgängig ist nicht verfügbar: %1</translation>
    </message>
    <message>
        <source>It is set aside as %1.refused.</source>
        <translation>Sie wird als %1.refused beiseitegelegt.</translation>
    </message>
    <message>
        <source>Recording the change for Undo</source>
        <translation>Änderung wird für das Rückgängigmachen aufgezeichnet</translation>
    </message>
    <message>
        <source>Nothing of the last change is left to undo.</source>
        <translation>Von der letzten Änderung ist nichts mehr rückgängig zu machen.</translation>
    </message>
    <message>
        <source>Looking at the files of the last change</source>
        <translation>Die Dateien der letzten Änderung werden geprüft</translation>
    </message>
    <message>
        <source>Adjust Dates</source>
        <translation>Daten anpassen</translation>
    </message>
    <message>
        <source>Left alone:</source>
        <translation>Unverändert:</translation>
    </message>
    <message>
        <source>&amp;Adjust Dates...</source>
        <translation>&amp;Daten anpassen...</translation>
    </message>
    <message>
        <source>Saving the record for Undo</source>
        <translation>Aufzeichnung für das Rückgängigmachen wird gespeichert</translation>
    </message>
    <message>
        <source>Reading the record of the last change</source>
        <translation>Die Aufzeichnung der letzten Änderung wird gelesen</translation>
    </message>
</context>
<context>
    <name>TWalkProgress</name>
    <message>
        <source>%1 of %2 files
%3</source>
        <translation>%1 von %2 Dateien
%3</translation>
    </message>
</context>
</TS>
