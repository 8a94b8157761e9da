<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>VZSMacMenuTranslator</name>
    <message><source>Preference</source><translation>Préférences</translation></message>
    <message><source>About</source><translation>À propos</translation></message>
    <message><source>E&amp;xit</source><translation>&amp;Quitter</translation></message>
    <message><source>C&amp;ancel</source><translation>&amp;Annuler</translation></message>
    <message><source>&lt; Back</source><translation>&lt; Précédent</translation></message>
    <message><source>&amp;Next &gt;</source><translation>&amp;Suivant &gt;</translation></message>
    <message><source>&amp;Finish</source><translation>&amp;Terminer</translation></message>
</context>
<context>
    <name>QObject</name>
    <message><source>Drawing</source><translation>Dessin</translation></message>
    <message><source>Camera</source><translation>Caméra</translation></message>
</context>
</TS>
