/*
 * Builds the Spanish rich text of the user guide and of the about box, and shows each in a window
 * that does not block its parent. AboutText() joins the version with the entries of AboutNotices()
 * and ClinicalSources(), each wrapped as a list item, while GuideText() is one fixed literal.
 * ShowGuide() and ShowAbout() hand their text to ShowText(), which looks under the parent for a
 * dialog with the given object name and brings it back, or builds it if there is none. Closing
 * hides the dialog instead of destroying it, so its text is set once, when it is built.
 */
#include "help_texts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

#ifndef ORVANTA_VERSION
// Used when the build defines no version of its own. A build that does define one must include the
// quotes, because AboutText() passes it to QStringLiteral, which needs a string literal; a bare
// 1.0.0 would not compile.
#define ORVANTA_VERSION "1.0.0"
#endif

// Nothing in this text is read from the widgets, so a change to a caption, a key or a file name
// must be repeated here by hand. Alt+M, for instance, repeats the access key of "&Método:" in
// TMethodPanel, and the settings path given for Linux follows from the organisation and
// application names that method_panel.cpp passes to QSettings.
QString GuideText()
{
    // The compiler joins the adjacent pieces into one literal: the u on the first makes the whole
    // of it UTF-16, and the _s on the last turns the whole into a QString. Nothing is put between
    // the pieces, so each must carry its own space where a sentence runs on. A tag may open in one
    // piece and close in a later one, as the lists do.
    return u"<h2>Guía rápida de Orvanta</h2>"
           "<h3>El día de consulta</h3><ol>"
           "<li>Escriba el nombre del paciente y sus datos (estatura, edad, sueño, peso); elija sexo, "
           "complexión y actividad.</li>"
           "<li>Si lo desea, elija en <b>Método</b> (Alt+M) una ecuación de energía en reposo (Mifflin-St Jeor, "
           "Harris-Benedict, FAO/OMS/ONU, Henry; Katch-McArdle y Cunningham con la grasa corporal medida), el "
           "PAL, el objetivo con su ajuste diario y las medidas de cintura, cadera y grasa corporal. El último "
           "método elegido se recuerda; cada visita guarda el suyo.</li>"
           "<li><b>Calcular</b> (Alt+C o Intro en un campo) muestra el peso ideal, las calorías diarias y "
           "el IMC. Un campo que no vale se enmarca en rojo y se dice qué escribir.</li>"
           "<li>Ajuste el reparto de hidratos, proteínas y grasas y pulse <b>Calcular Equilibrio</b> "
           "(Alt+Q).</li>"
           "<li>Escriba las <b>Recomendaciones</b> (Alt+E), que se imprimen en el informe, y, si quiere, "
           "las <b>Notas internas</b> (Alt+I), que se guardan con la visita y salen en el CSV del registro "
           "pero nunca se imprimen. Guarde la visita en el registro (<b>Guardar visita</b>, Alt+G) y abra el "
           "informe con <b>PDF</b> (Alt+P): desde allí se crea el archivo PDF o se imprime.</li></ol>"
           "<h3>Pacientes que vuelven</h3><ul>"
           "<li>Para la visita siguiente de un paciente del registro, elíjalo en <b>Pacientes</b> (Alt+T) y "
           "pulse <b>Nueva visita</b> (Alt+N), o pulse Ctrl+Mayús+N en la ventana de valoración con ese "
           "paciente en pantalla (abierto desde el registro o guardado en esta sesión). Se rellenan su ficha, "
           "la edad de hoy, la estatura de un adulto y el método y el objetivo de la última visita; el peso, las "
           "medidas y las notas quedan vacíos. Al guardarla se añade una visita nueva: la anterior no cambia.</li>"
           "<li><b>Nueva valoración</b> (Ctrl+N o Alt+V) deja la ventana en blanco para otro paciente; antes "
           "pregunta si hay trabajo sin guardar.</li>"
           "<li>En <b>Pacientes</b>, <b>Abrir visita</b> (Alt+A) muestra una visita guardada; las gráficas de "
           "peso e IMC, de cintura o de IMC para la edad están en pestañas bajo la lista de visitas.</li></ul>"
           "<h3>Niños y adolescentes</h3><ul>"
           "<li>Por debajo de 19 años el programa pide la fecha de nacimiento y calcula el IMC para la edad "
           "con las referencias de la OMS (2006 hasta los 5 años, 2007 de 5 a 19): puntuación z, percentil y "
           "clase. El peso ideal y la cadena calórica del programa son de adultos y no se muestran.</li>"
           "<li>La energía de un niño se calcula con FAO/OMS/ONU (Schofield) o IOM 2005. Por debajo de 5 años "
           "indique en <b>Talla</b> si se midió acostado o de pie.</li></ul>"
           "<h3>Cribado de un archivo entero (modo por lotes)</h3>"
           "<p>Sin abrir ninguna ventana: <code>orvanta --lote ENTRADA.csv SALIDA.csv</code>. ENTRADA.csv "
           "tiene una línea de cabecera con las columnas <i>sexo</i>, <i>fecha_nacimiento</i>, "
           "<i>fecha_medicion</i>, <i>peso</i> y <i>talla</i> (y, si se quiere, <i>edema</i> y "
           "<i>medicion</i>). El sexo puede ser 1/2, masculino/femenino, hombre/mujer, varón/mujer, niño/niña "
           "o V/H/M/F: «M» es mujer si la columna también tiene H o V, masculino si también tiene F, y si no "
           "la fila se rechaza por ambigua. Un archivo que no está en UTF-8 se lee como Windows-1252 y el "
           "resumen lo dice. Una medición posterior a hoy o anterior al nacimiento se rechaza. SALIDA.csv "
           "repite cada fila con la edad en meses, el IMC, la puntuación z, el percentil, la clase, un aviso "
           "cuando no se puede calcular y el sexo usado.</p>"
           "<h3>Configuración</h3>"
           "<p><b>Configuración…</b> (Alt+O o Ctrl+,) guarda quién entrega el informe (clínica, profesional, "
           "profesión, número de colegiado, dirección, teléfono y correo), el logotipo, el papel (A4, Carta o "
           "el original) y los textos (corregidos u originales). El logotipo elegido se copia junto a la "
           "configuración, así que mover o borrar el archivo original no lo pierde. <b>Configurar registro…</b>, en la ventana "
           "Pacientes, elige el registro de pacientes.</p>"
           "<h3>Teclas</h3><ul>"
           "<li>Tab y Mayús+Tab recorren la ventana en el orden de lectura.</li>"
           "<li>Ctrl+N: nueva valoración. Ctrl+Mayús+N: visita siguiente del paciente en pantalla.</li>"
           "<li>Ctrl+, abre la configuración del informe (clínica, logotipo, papel, textos).</li>"
           "<li>En el informe: Re Pág y Av Pág pasan de página con la página entera a la vista y la "
           "desplazan cuando está ampliada; Ctrl+Re Pág, Ctrl+Av Pág, Inicio y Fin pasan siempre de "
           "página; Ctrl++ y Ctrl+- amplían y reducen, Ctrl+0 ajusta; Esc cierra.</li>"
           "<li>F1 abre esta guía.</li></ul>"
           "<h3>Dónde quedan los archivos</h3><ul>"
           "<li>Los informes se guardan donde usted elija; la carpeta usada la última vez se recuerda.</li>"
           "<li>El registro de pacientes es el archivo <i>registro.sqlite</i> de la carpeta de datos del "
           "programa, legible solo por su usuario. Haga copias con «Copia de seguridad…» en la ventana "
           "Pacientes.</li>"
           "<li>La configuración está en el archivo de ajustes del usuario (en Linux, "
           "~/.config/Orvanta/Orvanta.conf).</li></ul>"
           "<h3>Un registro compartido por la clínica</h3>"
           "<p>En la ventana Pacientes, «Configurar registro…» elige un servidor PostgreSQL (servidor, "
           "puerto, base de datos, usuario y cifrado). Cada puesto escribe los mismos datos; la contraseña "
           "no se guarda nunca: se pide al conectar. «Actualizar» trae las visitas de los demás puestos.</p>"_s;
}

// Each entry becomes the inside of one list item in AboutText(), so it may use inline tags and
// line breaks but must not bring list tags of its own. Nothing escapes the text on the way, so a
// literal ampersand or less-than sign would have to be written as an entity.
QStringList AboutNotices()
{
    // The comma after each _s is what separates two entries. Without it the compiler would join
    // the neighbouring literals and the list would silently come out one entry shorter. The long
    // English licence in the last entry has to stay word for word, since its second condition asks
    // for the notice to be reproduced with binary distributions.
    return {
        u"<b>Qt 6</b> (ventanas, impresión, bases de datos, gráficos): GNU LGPL 3."_s,
        u"<b>zlib</b> (compresión del PDF): licencia zlib."_s,
        u"<b>libjpeg-turbo</b> (lectura de imágenes JPEG): licencias IJG y BSD modificada."_s,
        u"<b>FreeType</b>, <b>HarfBuzz</b>, <b>fontconfig</b> y <b>GNU FriBidi</b> (letras más allá de "
        u"Windows-1252): FreeType License, licencia MIT («Old MIT»), licencia MIT y GNU LGPL 2.1."_s,
        u"<b>SQLite</b> (registro de pacientes): dominio público. <b>libpq</b> (PostgreSQL): licencia "
        u"PostgreSQL."_s,
        u"Fuentes <b>Liberation</b> (SIL Open Font License 1.1), <b>DejaVu</b> (licencia libre de Bitstream "
        u"Vera) y <b>Noto</b> (SIL Open Font License 1.1)."_s,
        u"Métricas de las fuentes estándar de PDF: Adobe Core 14 AFM, de libre uso y distribución."_s,
        u"<b>Tablas OMS de IMC para la edad</b> (parámetros L, M y S de la OMS, copiados del proyecto de tablas "
        u"de crecimiento de UNICEF), con su aviso de licencia:<br>"
        u"Copyright (c) UNICEF and individual contributors. All rights reserved.<br>"
        u"Redistribution and use in source and binary forms, with or without modification, are permitted "
        u"provided that the following conditions are met: 1. Redistributions of source code must retain the "
        u"above copyright notice, this list of conditions and the following disclaimer. 2. Redistributions in "
        u"binary form must reproduce the above copyright notice, this list of conditions and the following "
        u"disclaimer in the documentation and/or other materials provided with the distribution. 3. Neither the "
        u"name of UNICEF nor the names of its contributors may be used to endorse or promote products derived "
        u"from this software without specific prior written permission.<br>"
        u"THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\" AND ANY EXPRESS OR "
        u"IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND "
        u"FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT OWNER OR CONTRIBUTORS "
        u"BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES "
        u"(INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR "
        u"PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, "
        u"STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF "
        u"THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE."_s,
    };
}

// The entries are plain sentences without tags, but AboutText() inserts them into HTML unescaped,
// so the same care with ampersands and less-than signs applies as in AboutNotices(). The list is
// only shown: no calculation reads it, and a change of formula or table elsewhere needs its entry
// changed here too.
QStringList ClinicalSources()
{
    return {
        u"Índice de Masa Corporal y sus clases: Organización Mundial de la Salud, «Obesity: preventing "
        u"and managing the global epidemic», Serie de Informes Técnicos 894, Ginebra, 2000."_s,
        u"Gramos de los macronutrientes: 4 kcal por gramo de hidratos de carbono y de proteínas, 9 kcal "
        u"por gramo de grasas (factores de Atwater)."_s,
        u"Peso ideal y cadena calórica: el método del programa original, con sus tablas por sexo, "
        u"complexión, edad, sueño y actividad."_s,
        u"IMC para la edad de 0 a 5 años: OMS, «WHO Child Growth Standards: length/height-for-age, "
        u"weight-for-age, weight-for-length, weight-for-height and body mass index-for-age. Methods and "
        u"development», Ginebra, 2006 (OMS 2006)."_s,
        u"IMC para la edad de 5 a 19 años: de Onis M y cols., «Development of a WHO growth reference for "
        u"school-aged children and adolescents», Bull World Health Organ 2007;85:660-7 (OMS 2007)."_s,
        u"Energía en reposo: Mifflin-St Jeor, Am J Clin Nutr 1990;51:241-7; Harris-Benedict revisada por Roza y "
        u"Shizgal, Am J Clin Nutr 1984;40:168-82; FAO/OMS/ONU, «Human energy requirements», Roma, 2004, y "
        u"Schofield WN, Hum Nutr Clin Nutr 1985;39 Suppl 1:5-41 (bandas de adultos y de niños); Henry CJK, "
        u"Public Health Nutr 2005;8(7A):1133-52; Katch-McArdle; Cunningham, Am J Clin Nutr 1980;33:2372-4."_s,
        u"Energía de niños y adolescentes de 3 a 18 años: Institute of Medicine, «Dietary Reference Intakes for "
        u"Energy, Carbohydrate, Fiber, Fat, Fatty Acids, Cholesterol, Protein, and Amino Acids», Washington, "
        u"2005 (EER)."_s,
        u"Cintura y cociente cintura/cadera: OMS, «Waist circumference and waist-hip ratio: report of a WHO "
        u"expert consultation», Ginebra, 2008 (publicado en 2011). Cociente cintura/estatura: Ashwell M, Gibson "
        u"S, BMJ Open 2016;6:e010159."_s,
    };
}

QString AboutText()
{
    // Only this heading goes through arg(). The notices and sources are appended afterwards, so a
    // percent sign followed by a digit in one of them would be kept as text and not be taken for a
    // place marker.
    QString text = u"<h2>Orvanta %1</h2><p>Valoración nutricional de un paciente y su informe en PDF.</p>"_s.arg(
        QStringLiteral(ORVANTA_VERSION));
    text += u"<h3>Lo que el programa incluye y sus licencias</h3><ul>"_s;
    // The list is returned by value and the range-based for keeps it alive until the loop ends, so
    // the reference to each entry stays valid.
    for (const QString& notice : AboutNotices())
        text += u"<li>"_s + notice + u"</li>"_s;
    // Closes the list of licences before the second heading opens; the list of sources opened here
    // is closed by the return statement. Moving either loop without its tags would nest one list
    // in the other.
    text += u"</ul><h3>Fuentes de las referencias clínicas</h3><ul>"_s;
    for (const QString& source : ClinicalSources())
        text += u"<li>"_s + source + u"</li>"_s;
    return text + u"</ul>"_s;
}

namespace {

// The object name is the key that makes a window unique under its parent, so each kind of text
// needs a name of its own; two texts sharing one would make the second call raise the first
// window. The returned dialog belongs to the parent, which destroys it along with its other
// children.
QWidget* ShowText(QWidget* parent, const QString& name, const QString& title, const QString& text)
{
    // findChild() searches all descendants and also finds a hidden dialog, so a window closed
    // earlier comes back with its size and scroll position. The text argument is ignored in that
    // case. With a null parent there is nothing to search and a new window is built.
    if (auto* open = parent ? parent->findChild<QDialog*>(name) : nullptr) {
        // All three calls are needed: show() brings back a hidden window, raise() lifts one that
        // lies behind others, and activateWindow() asks for the keyboard focus.
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    auto* browser = new QTextBrowser(dialog);
    browser->setObjectName(u"TextBrowser"_s);
    browser->setOpenExternalLinks(true);
    browser->setHtml(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The caption is set by hand so that it is Spanish whatever translation Qt has loaded for its
    // standard buttons.
    buttons->button(QDialogButtonBox::Close)->setText(u"Cerrar"_s);
    // The Close button has the reject role, so pressing it emits rejected() and not accepted().
    // Hiding keeps the dialog alive for the search at the top of this function.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::hide);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    dialog->resize(560, 520);
    // show() returns at once, unlike exec(), so the user can keep the guide open while working in
    // the parent window.
    dialog->show();
    return dialog;
}

} // namespace

QWidget* ShowGuide(QWidget* parent)
{
    return ShowText(parent, u"GuideWindow"_s, u"Guía de Orvanta"_s, GuideText());
}

QWidget* ShowAbout(QWidget* parent)
{
    return ShowText(parent, u"AboutWindow"_s, u"Acerca de Orvanta"_s, AboutText());
}
