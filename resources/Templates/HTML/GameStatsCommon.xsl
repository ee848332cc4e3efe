<?xml version="1.0" encoding="UTF-8"?>
<!-- The parts of the game statistics page both templates share: the heading,
     the quarters, a team's box score with its shot maps. The program names the
     pictures it wrote beside the page in each team and player:
     ShootingMapFile (the shot map, or the team's picture) and PictureFile
     (the player's photo); a picture that is not there is not named. Names go
     into links URL-escaped ("#", "%", "?" are parts of a file name there). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:str="http://exslt.org/strings" exclude-result-prefixes="str">

  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <!-- A file name beside the page as a link. -->
  <xsl:template name="fileLink">
    <xsl:param name="name"/>
    <xsl:value-of select="str:encode-uri($name, true())"/>
  </xsl:template>

  <!-- The page: heading, quarters, then the box scores the template asks for. -->
  <xsl:template name="page">
    <xsl:param name="doubleTeam"/>
    <xsl:variable name="team" select="/TCNGame/Team/TCNTeam"/>
    <xsl:variable name="opponents" select="/TCNGame/Opponents/TCNTeam"/>
    <xsl:text disable-output-escaping="yes">&lt;!DOCTYPE html&gt;&#10;</xsl:text>
    <html lang="en">
      <head>
        <meta name="viewport" content="width=device-width, initial-scale=1"/>
        <title><xsl:value-of select="concat($team/Description, ' - ', $opponents/Description)"/></title>
        <link rel="stylesheet" href="GameStats.css"/>
      </head>
      <body>
        <header class="game">
          <h1>
            <span class="team"><xsl:value-of select="$team/Description"/></span>
            <span class="score">
              <xsl:value-of select="sum($team/Points)"/>
              <xsl:text> - </xsl:text>
              <xsl:value-of select="sum($opponents/Points)"/>
            </span>
            <span class="team"><xsl:value-of select="$opponents/Description"/></span>
          </h1>
          <p class="details">
            <xsl:value-of select="/TCNGame/Competition"/>
            <xsl:if test="/TCNGame/Turn"> · Round <xsl:value-of select="/TCNGame/Turn"/></xsl:if>
            <xsl:if test="/TCNGame/DateTimeStr"> · <xsl:value-of select="/TCNGame/DateTimeStr"/></xsl:if>
            <xsl:if test="/TCNGame/Place"> · <xsl:value-of select="/TCNGame/Place"/></xsl:if>
          </p>
        </header>
        <main>
          <xsl:call-template name="quarters">
            <xsl:with-param name="team" select="$team"/>
            <xsl:with-param name="opponents" select="$opponents"/>
          </xsl:call-template>
          <xsl:call-template name="boxScore">
            <xsl:with-param name="team" select="$team"/>
            <xsl:with-param name="usesMap" select="not(/TCNGame/UseShootingMap = 'FALSE')"/>
          </xsl:call-template>
          <xsl:choose>
            <xsl:when test="$doubleTeam">
              <xsl:call-template name="boxScore">
                <xsl:with-param name="team" select="$opponents"/>
                <xsl:with-param name="usesMap" select="/TCNGame/UseShootingMap_Opponents = 'TRUE'"/>
              </xsl:call-template>
            </xsl:when>
            <xsl:otherwise>
              <section class="team">
                <h2><xsl:value-of select="$opponents/Description"/></h2>
                <xsl:call-template name="teamMap">
                  <xsl:with-param name="team" select="$opponents"/>
                  <xsl:with-param name="usesMap" select="/TCNGame/UseShootingMap_Opponents = 'TRUE'"/>
                </xsl:call-template>
              </section>
            </xsl:otherwise>
          </xsl:choose>
        </main>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="quarters">
    <xsl:param name="team"/>
    <xsl:param name="opponents"/>
    <section class="quarters">
      <h2>Quarters</h2>
      <table>
        <thead>
          <tr>
            <th scope="col">Quarter</th>
            <th scope="col" colspan="2"><xsl:value-of select="$team/Lable"/></th>
            <th scope="col" colspan="2"><xsl:value-of select="$opponents/Lable"/></th>
            <th scope="col" colspan="2">Team fouls</th>
            <th scope="col" colspan="2">Team rebounds</th>
          </tr>
          <tr class="sub">
            <th scope="col"></th>
            <th scope="col">Partial</th><th scope="col">Score</th>
            <th scope="col">Partial</th><th scope="col">Score</th>
            <th scope="col"><xsl:value-of select="$team/Lable"/></th>
            <th scope="col"><xsl:value-of select="$opponents/Lable"/></th>
            <th scope="col"><xsl:value-of select="$team/Lable"/></th>
            <th scope="col"><xsl:value-of select="$opponents/Lable"/></th>
          </tr>
        </thead>
        <tbody>
          <xsl:for-each select="/TCNGame/Quarters/TCNQuarter">
            <tr>
              <th scope="row"><xsl:value-of select="Description"/></th>
              <td><xsl:value-of select="sum(Team_Partial_Points)"/></td>
              <td class="running"><xsl:value-of select="sum(TeamPoints)"/></td>
              <td><xsl:value-of select="sum(Opponents_Partial_Points)"/></td>
              <td class="running"><xsl:value-of select="sum(Opponents_Points)"/></td>
              <td><xsl:value-of select="sum(Team_Fouls)"/></td>
              <td><xsl:value-of select="sum(Opponents_Fouls)"/></td>
              <td><xsl:value-of select="sum(Team_TeamRebs)"/></td>
              <td><xsl:value-of select="sum(Opponents_TeamRebs)"/></td>
            </tr>
          </xsl:for-each>
        </tbody>
      </table>
    </section>
  </xsl:template>

  <!-- made/attempted and the percentage of one kind of shot. -->
  <xsl:template name="shots">
    <xsl:param name="made"/>
    <xsl:param name="attempted"/>
    <td>
      <xsl:value-of select="concat($made, '/', $attempted)"/>
      <xsl:if test="$attempted &gt; 0">
        <span class="pct"><xsl:value-of select="format-number($made * 100 div $attempted, '0')"/>%</span>
      </xsl:if>
    </td>
  </xsl:template>

  <xsl:template name="statCells">
    <td><xsl:value-of select="sum(Total_Points)"/></td>
    <xsl:call-template name="shots">
      <xsl:with-param name="made" select="sum(OK_T2)"/>
      <xsl:with-param name="attempted" select="sum(TOT_T2)"/>
    </xsl:call-template>
    <xsl:call-template name="shots">
      <xsl:with-param name="made" select="sum(OK_T3)"/>
      <xsl:with-param name="attempted" select="sum(TOT_T3)"/>
    </xsl:call-template>
    <xsl:call-template name="shots">
      <xsl:with-param name="made" select="sum(OK_T1)"/>
      <xsl:with-param name="attempted" select="sum(TOT_T1)"/>
    </xsl:call-template>
    <td><xsl:value-of select="sum(OK_OFF)"/></td>
    <td><xsl:value-of select="sum(OK_DEF)"/></td>
    <td><xsl:value-of select="sum(OK_AST)"/></td>
    <td><xsl:value-of select="sum(OK_ST)"/></td>
    <td><xsl:value-of select="sum(KO_TO)"/></td>
    <td><xsl:value-of select="sum(OK_BS)"/></td>
    <td><xsl:value-of select="sum(KO_PF)"/></td>
    <td><xsl:value-of select="sum(OK_FA)"/></td>
    <td class="eval"><xsl:value-of select="sum(Score)"/></td>
  </xsl:template>

  <xsl:template name="teamMap">
    <xsl:param name="team"/>
    <xsl:param name="usesMap"/>
    <xsl:if test="$team/ShootingMapFile != ''">
      <figure class="teammap">
        <img>
          <xsl:attribute name="src">
            <xsl:call-template name="fileLink"><xsl:with-param name="name" select="$team/ShootingMapFile"/></xsl:call-template>
          </xsl:attribute>
          <xsl:attribute name="alt">Shot map of <xsl:value-of select="$team/Description"/></xsl:attribute>
        </img>
        <figcaption>Shot map: <xsl:value-of select="$team/Description"/></figcaption>
      </figure>
    </xsl:if>
  </xsl:template>

  <xsl:template name="boxScore">
    <xsl:param name="team"/>
    <xsl:param name="usesMap"/>
    <section class="team">
      <h2>
        <xsl:value-of select="$team/Description"/>
        <xsl:if test="$team/Coach != ''">
          <span class="coach"> · Coach <xsl:value-of select="$team/Coach"/></span>
        </xsl:if>
      </h2>
      <div class="scroll">
        <table class="box">
          <thead>
            <tr>
              <th scope="col">#</th><th scope="col" class="photo"><span class="hidden">Photo</span></th>
              <th scope="col" class="name">Player</th><th scope="col">Min</th>
              <th scope="col">Pts</th><th scope="col">2P</th><th scope="col">3P</th><th scope="col">FT</th>
              <th scope="col" title="Offensive rebounds">OR</th><th scope="col" title="Defensive rebounds">DR</th>
              <th scope="col">Ast</th><th scope="col">St</th><th scope="col">TO</th><th scope="col">Blk</th>
              <th scope="col">PF</th><th scope="col" title="Fouls drawn">FD</th><th scope="col">Eval</th>
            </tr>
          </thead>
          <tbody>
            <xsl:for-each select="$team/Players/TCNPlayer">
              <tr>
                <td><xsl:value-of select="Number"/></td>
                <td class="photo">
                  <img width="40" height="40">
                    <xsl:attribute name="src">
                      <xsl:choose>
                        <xsl:when test="PictureFile != ''">
                          <xsl:call-template name="fileLink"><xsl:with-param name="name" select="PictureFile"/></xsl:call-template>
                        </xsl:when>
                        <xsl:when test="Sex = 'F'">F-NoImage.svg</xsl:when>
                        <xsl:when test="Sex = 'M' or not(Sex)">M-NoImage.svg</xsl:when>
                        <xsl:otherwise>X-NoImage.svg</xsl:otherwise>
                      </xsl:choose>
                    </xsl:attribute>
                    <xsl:attribute name="alt">Photo of <xsl:value-of select="Description"/></xsl:attribute>
                  </img>
                </td>
                <th scope="row" class="name"><xsl:value-of select="Description"/></th>
                <td>
                  <xsl:choose>
                    <xsl:when test="TimeStr"><xsl:value-of select="TimeStr"/></xsl:when>
                    <xsl:otherwise>00:00</xsl:otherwise>
                  </xsl:choose>
                </td>
                <xsl:call-template name="statCells"/>
              </tr>
            </xsl:for-each>
          </tbody>
          <tfoot>
            <xsl:for-each select="$team">
              <tr>
                <td></td><td class="photo"></td>
                <th scope="row" class="name">Totals</th>
                <td><xsl:value-of select="TimeStr"/></td>
                <td><xsl:value-of select="sum(Points)"/></td>
                <xsl:call-template name="shots">
                  <xsl:with-param name="made" select="sum(OK_T2)"/>
                  <xsl:with-param name="attempted" select="sum(TOT_T2)"/>
                </xsl:call-template>
                <xsl:call-template name="shots">
                  <xsl:with-param name="made" select="sum(OK_T3)"/>
                  <xsl:with-param name="attempted" select="sum(TOT_T3)"/>
                </xsl:call-template>
                <xsl:call-template name="shots">
                  <xsl:with-param name="made" select="sum(OK_T1)"/>
                  <xsl:with-param name="attempted" select="sum(TOT_T1)"/>
                </xsl:call-template>
                <td><xsl:value-of select="sum(OK_OFF)"/></td>
                <td><xsl:value-of select="sum(OK_DEF)"/></td>
                <td><xsl:value-of select="sum(OK_AST)"/></td>
                <td><xsl:value-of select="sum(OK_ST)"/></td>
                <td><xsl:value-of select="sum(KO_TO)"/></td>
                <td><xsl:value-of select="sum(OK_BS)"/></td>
                <td><xsl:value-of select="sum(KO_PF)"/></td>
                <td><xsl:value-of select="sum(OK_FA)"/></td>
                <td class="eval"><xsl:value-of select="sum(Score)"/></td>
              </tr>
            </xsl:for-each>
          </tfoot>
        </table>
      </div>
      <xsl:call-template name="teamMap">
        <xsl:with-param name="team" select="$team"/>
        <xsl:with-param name="usesMap" select="$usesMap"/>
      </xsl:call-template>
      <xsl:if test="$usesMap">
        <div class="playermaps">
          <xsl:for-each select="$team/Players/TCNPlayer[ShootingMapFile != '']">
            <figure>
              <img>
                <xsl:attribute name="src">
                  <xsl:call-template name="fileLink"><xsl:with-param name="name" select="ShootingMapFile"/></xsl:call-template>
                </xsl:attribute>
                <xsl:attribute name="alt">Shot map of <xsl:value-of select="Description"/></xsl:attribute>
              </img>
              <figcaption><xsl:value-of select="concat(Number, ' ', Description)"/></figcaption>
            </figure>
          </xsl:for-each>
        </div>
      </xsl:if>
    </section>
  </xsl:template>

</xsl:stylesheet>
